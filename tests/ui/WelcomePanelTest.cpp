// The first-run age gate: shown until accepted, the label always a whole number, the two keys stored and
// saved at once on accept, and gone at every later start.
#include "ui/WelcomePanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/PlayerSettings.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "support/LogCapture.h"

using namespace platform;

namespace quibblo {
namespace {

// Builds the scene text by splicing two pieces into raw strings: the slider reference at the end
// of the panel's component, and the label into the Text. The label goes in unescaped, so it must
// hold no quote or backslash. With slider false only the reference is dropped; the YearOldSlider
// object stays in the scene, which is why Start() can still look it up.
std::string PanelJson(const std::string& label = "4", bool slider = true) {
    // The piece carries its own leading comma, so the JSON stays valid both with it and without
    // it.
    std::string sliderRef = slider ? R"(, "yearOldSlider": "WelcomePanel/Content/YearOldSlider")" : "";
    return R"({ "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "name": "WelcomePanel",
        "components": [ { "type": "WelcomePanel", "content": "WelcomePanel/Content",
                          "yearOldText": "WelcomePanel/Content/YearOldText", "acceptButton": "WelcomePanel/Content/AcceptButton")" +
           sliderRef + R"( } ],
        "children": [ { "name": "Content", "children": [
          { "name": "YearOldText", "components": [ { "type": "Text", "text": ")" +
           label + R"(" } ] },
          { "name": "YearOldSlider", "components": [ { "type": "Image" },
              { "type": "Slider", "minValue": 4, "maxValue": 100, "value": 4 } ] },
          { "name": "AcceptButton", "components": [ { "type": "Image" }, { "type": "Button" } ] } ] } ] } ] })";
}

class WelcomePanelTest : public ::testing::Test {
protected:
    WelcomePanelTest() { world.SetService<PreferenceStore>(&prefs); }
    // Instantiates the scene, looks the parts up and runs the first frame. Whatever the panel
    // should find on its first frame, such as stored preferences or another store, has to be in
    // place before this call.
    void Start(const std::string& json = PanelJson()) {
        scene = Template::Parse(json, "welcome.json");
        root = scene->Instantiate(world, nullptr, nullptr);
        panelObject = root->Find("WelcomePanel");
        panel = panelObject->GetComponent<WelcomePanel>();
        label = root->Find("WelcomePanel/Content/YearOldText")->GetComponent<Text>();
        slider = root->Find("WelcomePanel/Content/YearOldSlider")->GetComponent<Slider>();
        accept = root->Find("WelcomePanel/Content/AcceptButton")->GetComponent<Button>();
        world.Tick();
    }

    // Declared before the World because members are destroyed in reverse order: the store, which
    // the World knows only by pointer, outlives it. The raw pointers below own nothing; their
    // objects belong to the World.
    MemoryPreferenceStore prefs;
    LogCapture log;
    World world;
    std::unique_ptr<Template> scene;
    GameObject* root = nullptr;
    GameObject* panelObject = nullptr;
    WelcomePanel* panel = nullptr;
    Text* label = nullptr;
    Slider* slider = nullptr;
    Button* accept = nullptr;
};

TEST_F(WelcomePanelTest, FirstStartShowsTheGateAndAcceptStoresTheShownAgeAndSavesAtOnce) {
    Start();
    EXPECT_TRUE(panel->isShown());
    slider->SetValue(12.7f);
    EXPECT_EQ(label->text, "12");
    accept->onClick.Invoke();
    EXPECT_EQ(prefs.GetInt("GDPR", 0), 1);
    EXPECT_EQ(prefs.GetInt("PLAYER_YEAR_OLD", -1), 12);
    // A count of 1 means that both keys went out in a single save.
    EXPECT_EQ(prefs.SaveCount(), 1);
    EXPECT_FALSE(panel->isShown());
}

// A child gets the game without its horror: below 13 the accept also switches safe mode on, in the
// same save, and the settings in the scene know it at once; from 13 on safe mode is left as it was.
TEST_F(WelcomePanelTest, AnAgeBelowThirteenSwitchesSafeModeOnInTheSameSave) {
    // 12.9 is the edge case: it rounds down to 12, so it still counts as below thirteen, while 13
    // is the first age that leaves the key unwritten. Reading with a default of -1 tells a key
    // never stored from a stored 0.
    const struct {
        float age;
        int safeMode;  // -1: never stored
    } cases[] = {{4, 1}, {12.9f, 1}, {13, -1}, {40, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        MemoryPreferenceStore fresh;  // a first start each time
        world.SetService<PreferenceStore>(&fresh);
        // Made before the accept, so that the line checking SafeMode() proves a living settings
        // object follows the change without being created anew.
        auto* settings = world.CreateGameObject("PlayerSettings")->AddComponent<PlayerSettings>();
        Start();
        slider->SetValue(c.age);
        accept->onClick.Invoke();
        EXPECT_EQ(fresh.GetInt(PlayerSettings::SAFE_MODE_KEY, -1), c.safeMode);
        EXPECT_EQ(settings->SafeMode(), c.safeMode == 1);
        EXPECT_EQ(fresh.SaveCount(), 1);
        // The store of this round is a local, so the objects using it are destroyed and a frame is
        // run while it still exists. The service then goes back to the fixture's store; otherwise
        // the World would keep a pointer to a dead one.
        world.Destroy(&settings->GetGameObject());
        world.Destroy(root);
        root = nullptr;
        world.Tick();
        world.SetService<PreferenceStore>(&prefs);
    }
}

TEST_F(WelcomePanelTest, AcceptingWithoutTouchingTheSliderStoresTheLabelsFirstNumber) {
    Start();
    accept->onClick.Invoke();
    EXPECT_EQ(prefs.GetInt("PLAYER_YEAR_OLD", -1), 4);
}

TEST_F(WelcomePanelTest, TheLabelShowsTheSliderRoundedDown) {
    struct Case {
        float value;
        const char* shown;
    };
    Start();
    // The scene's slider starts at 4, so the range is widened to take in -2.5 and 0.2.
    slider->minValue = -10;
    // 15.999 giving 15 rules out rounding to the nearest, and -2.5 giving -3 rules out cutting off
    // the fraction, which would give -2.
    for (const Case& c : {Case{12.7f, "12"}, Case{13.0f, "13"}, Case{15.999f, "15"}, Case{100, "100"},
                          Case{-2.5f, "-3"}, Case{0.2f, "0"}}) {
        slider->SetValue(c.value);
        EXPECT_EQ(label->text, c.shown) << c.value;
    }
}

TEST_F(WelcomePanelTest, AnyAcceptedValueRemovesTheGateWithoutShowingIt) {
    for (int gdpr : {1, 2, -1}) {
        SCOPED_TRACE(gdpr);
        prefs.SetInt("GDPR", gdpr);
        int shown = 0;
        scene = Template::Parse(PanelJson(), "welcome.json");
        root = scene->Instantiate(world, nullptr, nullptr);
        // The listener has to be on before the first frame, so the scene is built by hand here:
        // Start() runs that frame before it returns.
        root->Find("WelcomePanel")->GetComponent<WelcomePanel>()->onPanelShown.Add(this, [&] { ++shown; });
        // A Ref turns false once its object is destroyed, where a raw pointer would be left
        // dangling.
        const Ref<GameObject> gate = root->Find("WelcomePanel");
        world.Tick();
        world.Tick();
        EXPECT_EQ(shown, 0);
        EXPECT_FALSE(gate);
        EXPECT_EQ(world.FindActiveByName("WelcomePanel"), nullptr);
        world.Destroy(root);
        world.Tick();
    }
}

TEST_F(WelcomePanelTest, WithoutASliderTheLabelsNumberIsAccepted) {
    // The slider object still stands at 4 but the panel has no reference to it, so a stored 21 can
    // only come from the label.
    Start(PanelJson("21", false));
    accept->onClick.Invoke();
    EXPECT_EQ(prefs.GetInt("PLAYER_YEAR_OLD", -1), 21);
}

TEST_F(WelcomePanelTest, ALabelThatIsNoWholeNumberIsNotAcceptedOnAGuess) {
    // A refused accept leaves everything as it was: no key stored, no save, the gate still up, and
    // exactly one error in the log.
    Start(PanelJson("twelve", false));
    accept->onClick.Invoke();
    EXPECT_EQ(prefs.GetInt("GDPR", 0), 0);
    EXPECT_EQ(prefs.SaveCount(), 0);
    EXPECT_TRUE(panel->isShown());
    EXPECT_EQ(log.Texts(LogLevel::ERROR).size(), 1u);
}

// The game's own gate, played with the keyboard: every age from 4 to 100 can be chosen, a year an arrow,
// ten a page, the ends with Home and End, and the label follows each key.
TEST(WelcomePanelKeys, EveryAgeIsReachedByKeyboard) {
    MemoryPreferenceStore prefs;
    World world;
    world.SetService<PreferenceStore>(&prefs);
    Screen::Set(world, 1920, 1080, 1);
    Assets assets{std::string(QUIBBLO_BUILD_DIR) + "/assets", &world};
    world.SetService<Assets>(&assets);
    EventSystem events{world};
    Keyboard keys{world};
    GameObject* focusObject = world.CreateGameObject("Focus");
    auto* focus = focusObject->AddComponent<FocusNavigator>();
    const Template* gate = assets.Load<Template>("templates/ui/welcome_panel.json");
    ASSERT_NE(gate, nullptr);
    GameObject* root = gate->Instantiate(world, nullptr, &assets);
    world.Tick();
    const Text* label = root->Find("Content/Card/YearOldText")->GetComponent<Text>();
    ASSERT_EQ(label->GetText(), "4") << "the slider starts at the label's first number";
    // The arrow, page, Home and End keys act on the focused control, so the slider needs the focus
    // first.
    focus->Focus(root->Find("Content/Card/YearOldSlider"));
    // Gives the press and the release a frame each, so repeated calls with the same key count as
    // separate presses.
    const auto press = [&](KeyCode key) {
        keys.Press(key);
        world.Tick();
        keys.Release(key);
        world.Tick();
        return label->GetText();
    };
    std::vector<std::string> shown;
    for (int i = 0; i < 9; ++i)
        shown.push_back(press(KeyCode::RIGHT));
    // Nine steps up from 4 end at 13; from there one left gives 12, a page up 22 and a page down
    // 12 again.
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "6", "7", "8", "9", "10", "11", "12", "13"}));
    EXPECT_EQ(press(KeyCode::LEFT), "12");
    EXPECT_EQ(press(KeyCode::PAGE_UP), "22");
    EXPECT_EQ(press(KeyCode::PAGE_DOWN), "12");
    EXPECT_EQ(press(KeyCode::END), "100");
    // Already at the maximum, another ten years changes nothing: the value stops at the end of the
    // range.
    EXPECT_EQ(press(KeyCode::PAGE_UP), "100");
    EXPECT_EQ(press(KeyCode::HOME), "4");
    root->Find("Content/Card/AcceptButton")->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(prefs.GetInt("PLAYER_YEAR_OLD", -1), 4);
    // Assets, events and keys were declared after the World and so are destroyed before it; the
    // objects are removed here while all of them still exist.
    world.Destroy(root);
    world.Destroy(focusObject);
    world.Tick();
}

}  // namespace
}  // namespace quibblo
