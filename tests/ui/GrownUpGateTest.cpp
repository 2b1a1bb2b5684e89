// The grown-up question in front of the settings that keep a child safe: safe mode goes off only after a
// right answer (on never asks), three wrong answers close it with nothing changed, every opening and every
// wrong answer asks new numbers, only digits are taken; and the Age row, which shows the age gate's slider
// again behind the same question and stores the corrected age through PlayerSettings::AcceptAge.
#include "ui/GrownUpGate.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "common/PlayerSettings.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "support/LogCapture.h"
#include "ui/SettingsPanel.h"
#include "ui/WelcomePanel.h"

using namespace platform;

namespace quibblo {
namespace {

std::string Keys() {
    std::string keys;
    for (int d = 0; d < 10; ++d)
        keys += (d ? ", " : "") + std::string(R"({ "name": "Key)") + std::to_string(d) +
                R"(", "components": [ { "type": "Image" }, { "type": "Button" } ] })";
    return keys;
}

// The settings with the two rows that ask, and the gate over them; the age gate's own template is the
// game's.
std::string SceneJson() {
    std::string digits;
    for (int d = 0; d < 10; ++d)
        digits += (d ? ", " : "") + std::string(R"("Gate/Content/Key)") + std::to_string(d) + "\"";
    return R"({ "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "name": "PlayerSettings", "components": [ { "type": "PlayerSettings" } ] },
      { "name": "Settings", "components": [ { "type": "SettingsPanel", "content": "Settings/Content",
          "safeModeToggle": "Settings/Content/SafeModeToggle", "ageText": "Settings/Content/AgeText",
          "ageButton": "Settings/Content/AgeButton", "grownUpGate": "Gate",
          "agePanelPrefab": "templates/ui/welcome_panel.json" } ],
        "children": [ { "name": "Content", "children": [
          { "name": "SafeModeToggle", "components": [ { "type": "Image" }, { "type": "Toggle" } ] },
          { "name": "AgeText", "components": [ { "type": "Text" } ] },
          { "name": "AgeButton", "components": [ { "type": "Image" }, { "type": "Button" } ] } ] } ] },
      { "name": "Gate", "components": [ { "type": "GrownUpGate", "content": "Gate/Content",
          "closeButton": "Gate/Content/CloseButton", "questionText": "Gate/Content/Question",
          "answerText": "Gate/Content/Answer", "statusText": "Gate/Content/Status",
          "digitButtons": [ )" +
           digits +
           R"( ], "eraseButton": "Gate/Content/Erase", "okButton": "Gate/Content/Ok" } ],
        "children": [ { "name": "Content", "children": [
          { "name": "Question", "components": [ { "type": "Text" } ] },
          { "name": "Answer", "components": [ { "type": "Text" } ] },
          { "name": "Status", "components": [ { "type": "Text" } ] },
          { "name": "CloseButton", "components": [ { "type": "Image" }, { "type": "Button" } ] },
          { "name": "Erase", "components": [ { "type": "Image" }, { "type": "Button" } ] },
          { "name": "Ok", "components": [ { "type": "Image" }, { "type": "Button" } ] }, )" +
           Keys() + R"( ] } ] } ] })";
}

class GrownUpGateTest : public ::testing::Test {
protected:
    GrownUpGateTest() {
        world.SetService<PreferenceStore>(&prefs);
        world.SetService<Assets>(&assets);
        Screen::Set(world, 1920, 1080, 1);
    }
    /// A returning player of `age`, safe mode as given, the settings open.
    void Start(int age, bool safeMode) {
        prefs.SetInt("GDPR", 1);
        prefs.SetInt("PLAYER_YEAR_OLD", age);
        prefs.SetInt("SafeMode", safeMode ? 1 : 0);
        scene = Template::Parse(SceneJson(), "settings.json");
        root = scene->Instantiate(world, nullptr, &assets);
        settings = root->Find("PlayerSettings")->GetComponent<PlayerSettings>();
        panel = root->Find("Settings")->GetComponent<SettingsPanel>();
        gate = root->Find("Gate")->GetComponent<GrownUpGate>();
        toggle = root->Find("Settings/Content/SafeModeToggle")->GetComponent<Toggle>();
        settings->onAgeChanged.Add(this, [this] { ++agesStored; });
        world.Tick();
        panel->Show();
    }
    Button* GateButton(const std::string& name) {
        return root->Find("Gate/Content/" + name)->GetComponent<Button>();
    }
    /// Answers on the on-screen keys, as a finger would.
    void AnswerWith(int answer) {
        for (char digit : std::to_string(answer))
            GateButton(std::string("Key") + digit)->onClick.Invoke();
        GateButton("Ok")->onClick.Invoke();
    }
    int RightAnswer() const { return gate->FirstFactor() * gate->SecondFactor(); }
    void AnswerWrong() { AnswerWith(RightAnswer() + 1); }

    MemoryPreferenceStore prefs;
    LogCapture log;
    World world;
    Assets assets{std::string(QUIBBLO_BUILD_DIR) + "/assets", &world};
    EventSystem events{world};
    Keyboard keys{world};
    std::unique_ptr<Template> scene;
    GameObject* root = nullptr;
    PlayerSettings* settings = nullptr;
    SettingsPanel* panel = nullptr;
    GrownUpGate* gate = nullptr;
    Toggle* toggle = nullptr;
    int agesStored = 0;
};

TEST_F(GrownUpGateTest, SafeModeGoesOffOnlyAfterARightAnswer) {
    Start(9, true);
    ASSERT_TRUE(toggle->IsOn());
    toggle->SetIsOn(false);  // a tap on the switch
    EXPECT_TRUE(gate->isShown());
    EXPECT_TRUE(toggle->IsOn()) << "the switch waits for the answer";
    EXPECT_TRUE(settings->SafeMode());

    const int firstQuestion = RightAnswer();
    AnswerWrong();
    EXPECT_TRUE(gate->isShown());
    EXPECT_TRUE(settings->SafeMode());
    EXPECT_EQ(prefs.GetInt("SafeMode", -1), 1);
    EXPECT_NE(RightAnswer(), firstQuestion) << "a wrong answer asks a new question";
    EXPECT_EQ(root->Find("Gate/Content/Status")->GetComponent<Text>()->GetText(),
              "Not quite. Here is a new one (2 tries left).");

    AnswerWith(RightAnswer());
    EXPECT_FALSE(gate->isShown());
    EXPECT_FALSE(settings->SafeMode());
    EXPECT_EQ(prefs.GetInt("SafeMode", -1), 0);
    EXPECT_FALSE(toggle->IsOn());
}

TEST_F(GrownUpGateTest, SwitchingSafeModeOnNeverAsks) {
    Start(30, false);
    toggle->SetIsOn(true);
    EXPECT_FALSE(gate->isShown());
    EXPECT_TRUE(settings->SafeMode());
    EXPECT_EQ(prefs.GetInt("SafeMode", -1), 1);
}

// Three wrong answers, or the close button, close the gate; nothing was changed and a later right answer
// (to a new opening) is what it takes.
TEST_F(GrownUpGateTest, ThreeWrongAnswersOrTheCloseButtonCloseItWithNothingChanged) {
    Start(9, true);
    toggle->SetIsOn(false);
    AnswerWrong();
    AnswerWrong();
    EXPECT_TRUE(gate->isShown());
    AnswerWrong();
    EXPECT_FALSE(gate->isShown());
    EXPECT_TRUE(settings->SafeMode());
    EXPECT_TRUE(toggle->IsOn());
    AnswerWith(RightAnswer());  // the keys of a closed gate do nothing
    EXPECT_TRUE(settings->SafeMode());

    toggle->SetIsOn(false);
    EXPECT_EQ(gate->WrongAnswers(), 0) << "each opening has its three tries";
    GateButton("CloseButton")->onClick.Invoke();
    EXPECT_FALSE(gate->isShown());
    EXPECT_TRUE(settings->SafeMode());
    EXPECT_EQ(prefs.GetInt("SafeMode", -1), 1);
}

// Numbers from 6 to 12 from the shared generator, shown as asked, and never the answer of the question
// just before, whether the gate opens again or a wrong answer asks anew.
TEST_F(GrownUpGateTest, EveryOpeningAndEveryWrongAnswerAsksNewNumbers) {
    Start(9, true);
    const Text* question = root->Find("Gate/Content/Question")->GetComponent<Text>();
    std::set<int> factors;
    std::set<int> answers;
    int before = 0;
    for (int opening = 0; opening < 60; ++opening) {
        toggle->SetIsOn(false);
        for (int ask = 0; ask < 2; ++ask) {
            SCOPED_TRACE(::testing::Message() << "opening " << opening << ", question " << ask);
            EXPECT_NE(RightAnswer(), before);
            EXPECT_EQ(question->GetText(), std::to_string(gate->FirstFactor()) + " \u00D7 " +
                                               std::to_string(gate->SecondFactor()) + " =");
            factors.insert(gate->FirstFactor());
            factors.insert(gate->SecondFactor());
            answers.insert(RightAnswer());
            before = RightAnswer();
            AnswerWrong();
        }
        GateButton("CloseButton")->onClick.Invoke();
    }
    EXPECT_EQ(*factors.begin(), GrownUpGate::MIN_FACTOR);
    EXPECT_EQ(*factors.rbegin(), GrownUpGate::MAX_FACTOR);
    EXPECT_GT(answers.size(), 15u);
    EXPECT_TRUE(settings->SafeMode());
}

// The answer field takes digits only, three at most, from the on-screen keys and the keyboard's (letters,
// Space and the like are not taken); Backspace and the erase key take one back; Return answers.
TEST_F(GrownUpGateTest, TheAnswerTakesDigitsOnly) {
    Start(9, true);
    toggle->SetIsOn(false);
    for (char c : std::string("a -+.x\n"))
        EXPECT_FALSE(gate->Type(c)) << c;
    EXPECT_EQ(gate->Typed(), "");
    const auto press = [&](KeyCode key) {
        keys.Press(key);
        world.Tick();
        keys.Release(key);
        world.Tick();
    };
    for (KeyCode key : {KeyCode::A, KeyCode::NUM_4, KeyCode::SPACE, KeyCode::NUM_2, KeyCode::X,
                        KeyCode::NUM_1, KeyCode::NUM_9})
        press(key);
    EXPECT_EQ(gate->Typed(), "421") << "letters are not taken, nor a fourth digit";
    EXPECT_EQ(root->Find("Gate/Content/Answer")->GetComponent<Text>()->GetText(), "421");
    press(KeyCode::BACKSPACE);
    GateButton("Erase")->onClick.Invoke();
    EXPECT_EQ(gate->Typed(), "4");
    GateButton("Erase")->onClick.Invoke();
    GateButton("Erase")->onClick.Invoke();  // nothing left to take
    EXPECT_EQ(gate->Typed(), "");
    GateButton("Ok")->onClick.Invoke();
    EXPECT_EQ(gate->WrongAnswers(), 0) << "an empty answer is not counted";

    for (char digit : std::to_string(RightAnswer()))
        press(static_cast<KeyCode>(static_cast<int>(KeyCode::NUM_0) + (digit - '0')));
    press(KeyCode::RETURN);
    EXPECT_FALSE(gate->isShown());
    EXPECT_FALSE(settings->SafeMode());
}

// The Age row: a grown-up corrects a 9 given at the first start to 30. The age is stored through
// AcceptAge (onAgeChanged raised, so the ads follow); safe mode stays on, as the 9 left it, until the
// grown-up switches it off behind its own question.
TEST_F(GrownUpGateTest, TheAgeRowCorrectsTheAgeBehindTheQuestion) {
    Start(9, true);
    const Text* ageText = root->Find("Settings/Content/AgeText")->GetComponent<Text>();
    EXPECT_EQ(ageText->GetText(), "9 years old");
    Button* change = root->Find("Settings/Content/AgeButton")->GetComponent<Button>();
    change->onClick.Invoke();
    ASSERT_TRUE(gate->isShown());
    for (int i = 0; i < 3; ++i)
        AnswerWrong();
    world.Tick();
    EXPECT_EQ(world.FindActiveByName("AgeCorrection"), nullptr) << "wrong answers open nothing";

    change->onClick.Invoke();
    AnswerWith(RightAnswer());
    world.Tick();
    GameObject* copy = world.FindActiveByName("AgeCorrection");
    ASSERT_NE(copy, nullptr);
    auto* correction = copy->GetComponent<WelcomePanel>();
    EXPECT_TRUE(correction->isShown());
    EXPECT_TRUE(correction->IsCorrecting());
    Slider* slider = copy->Find("Content/Card/YearOldSlider")->GetComponent<Slider>();
    const Text* label = copy->Find("Content/Card/YearOldText")->GetComponent<Text>();
    EXPECT_FLOAT_EQ(slider->GetValue(), 9);
    EXPECT_EQ(label->GetText(), "9");
    EXPECT_TRUE(copy->Find("Content/Card/CloseButton")->ActiveSelf());

    slider->SetValue(30);
    copy->Find("Content/Card/AcceptButton")->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(prefs.GetInt("PLAYER_YEAR_OLD", -1), 30);
    EXPECT_EQ(prefs.GetInt("GDPR", 0), 1);
    EXPECT_EQ(agesStored, 1);
    EXPECT_TRUE(settings->SafeMode()) << "safe mode is the grown-up's own choice";
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(ageText->GetText(), "30 years old");
    const Ref<GameObject> gone = copy;
    world.Tick();
    EXPECT_FALSE(gone) << "the copy goes once accepted";
    EXPECT_TRUE(log.Texts(LogLevel::ERROR).empty());
}

// Back to an age below 13 switches safe mode on at once; a correction closed without accepting stores
// nothing.
TEST_F(GrownUpGateTest, ACorrectionBelowThirteenSwitchesSafeModeOnAndAClosedOneStoresNothing) {
    Start(30, false);
    Button* change = root->Find("Settings/Content/AgeButton")->GetComponent<Button>();
    change->onClick.Invoke();
    AnswerWith(RightAnswer());
    world.Tick();
    GameObject* copy = world.FindActiveByName("AgeCorrection");
    ASSERT_NE(copy, nullptr);
    copy->Find("Content/Card/CloseButton")->GetComponent<Button>()->onClick.Invoke();
    world.Tick();
    EXPECT_EQ(world.FindActiveByName("AgeCorrection"), nullptr);
    EXPECT_EQ(agesStored, 0);
    EXPECT_EQ(prefs.GetInt("PLAYER_YEAR_OLD", -1), 30);

    change->onClick.Invoke();
    AnswerWith(RightAnswer());
    world.Tick();
    copy = world.FindActiveByName("AgeCorrection");
    ASSERT_NE(copy, nullptr);
    copy->Find("Content/Card/YearOldSlider")->GetComponent<Slider>()->SetValue(8);
    copy->Find("Content/Card/AcceptButton")->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(prefs.GetInt("PLAYER_YEAR_OLD", -1), 8);
    EXPECT_TRUE(settings->SafeMode());
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(root->Find("Settings/Content/AgeText")->GetComponent<Text>()->GetText(), "8 years old");
}

}  // namespace
}  // namespace quibblo
