// The on-screen console: its text as the only store of lines, showing and hiding, the clear and
// ads-debugger buttons, and the two ways to open it (F12; five quick taps in the top-left corner, only
// with the developer switch on).
#include "ui/MobileDebug.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/services/ads/DesktopAdSdk.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Text.h"
#include "support/GameRun.h"
#include "support/UiAssets.h"

using namespace platform;

namespace quibblo {
namespace {

// The content is saved active: the console hides it all the same.
const char* CONSOLE_JSON = R"({ "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
  { "name": "MobileDebug",
    "components": [ { "type": "MobileDebug", "content": "MobileDebug/Content", "logText": "MobileDebug/Content/Log",
                      "closeButton": "MobileDebug/Content/Close", "clearButton": "MobileDebug/Content/Clear",
                      "adsDebugButton": "MobileDebug/Content/AdsDebugger", "logView": "MobileDebug/Content/View" } ],
    "children": [ { "name": "Content", "active": true, "children": [
      { "name": "Log", "active": false, "components": [ { "type": "Text" } ] },
      { "name": "View", "rect": { "size": [1600, 200] },
        "components": [ { "type": "Text", "fontSize": 40, "wrapping": true } ] },
      { "name": "Close", "components": [ { "type": "Image" }, { "type": "Button" } ] },
      { "name": "Clear", "components": [ { "type": "Image" }, { "type": "Button" } ] },
      { "name": "AdsDebugger", "components": [ { "type": "Image" }, { "type": "Button" } ] } ] } ] } ] })";

class MobileDebugTest : public ::testing::Test {
protected:
    MobileDebugTest() {
        world.SetService<Assets>(&assets);
        world.SetService<PreferenceStore>(&prefs);
        scene = Template::Parse(CONSOLE_JSON, "console.json");
        Build();
    }
    /// A fresh console from the scene, its first frame run (it reads the stored switch then).
    void Build() {
        if (root) {
            world.Destroy(root);
            world.Tick();
        }
        root = scene->Instantiate(world, nullptr, &assets);
        console = root->GetComponentInChildren<MobileDebug>();
        logText = root->Find("MobileDebug/Content/Log")->GetComponent<Text>();
        view = root->Find("MobileDebug/Content/View")->GetComponent<Text>();
        world.Tick();
    }
    /// Five taps in the top-left corner, 0.3 s apart.
    void TapCornerFiveTimes() {
        for (int i = 0; i < 5; ++i) {
            TapCorner();
            Wait(0.3);
        }
    }
    void Click(const char* button) {
        root->Find(std::string("MobileDebug/Content/") + button)->GetComponent<Button>()->onClick.Invoke();
    }
    void TapCorner() {
        events.PointerDown(20, 20);
        world.Tick();
        events.PointerUp(20, 20);
        world.Tick();
    }
    void Wait(double seconds) {
        const double until = world.GameTime() + seconds;
        while (world.GameTime() + 1e-9 < until)
            world.Tick();
    }

    test::TempFolder files = test::UiAssetFolder();
    MemoryPreferenceStore prefs;
    World world;
    Assets assets{files.Path().string(), &world};
    EventSystem events{world};
    Keyboard keys{world};
    std::unique_ptr<Template> scene;
    GameObject* root = nullptr;
    MobileDebug* console = nullptr;
    Text* logText = nullptr;
    Text* view = nullptr;
};

TEST_F(MobileDebugTest, StartsHiddenWhateverTheSceneSaved) {
    EXPECT_FALSE(console->IsShown());
    EXPECT_EQ(MobileDebug::Instance(), console);
}

// The stored text puts the line feed before each line, so "a" and "b" give "\na\nb". The view
// leaves out the leading one, or its first row would be blank. Line "c" is written while the
// console is closed and must be there at the next Show.
TEST_F(MobileDebugTest, EachLineFollowsALineFeedAndLinesWrittenWhileHiddenAreKept) {
    console->Log("a");
    console->Log("b");
    EXPECT_EQ(logText->text, "\na\nb");
    console->Show();
    EXPECT_EQ(view->text, "a\nb");
    Click("Close");
    EXPECT_FALSE(console->IsShown());
    console->Log("c");
    console->Show();
    EXPECT_EQ(view->text, "a\nb\nc");
}

// An emptied text gets no special case: the first line after a clear carries its line feed just
// like the first line ever written.
TEST_F(MobileDebugTest, ClearingEmptiesTheTextAndTheNextLineStartsWithALineFeedAgain) {
    console->Log("a");
    Click("Clear");
    EXPECT_EQ(logText->text, "");
    console->Log("b");
    EXPECT_EQ(logText->text, "\nb");
}

TEST_F(MobileDebugTest, TheViewShowsTheLatestLinesThatFitAndTheTextKeepsThemAll) {
    console->Show();
    for (int i = 1; i <= 40; ++i)
        console->Log("line " + std::to_string(i));
    // The top of the first laid-out line minus the bottom of the last is the height of the shown
    // text. It must fit the 200-unit view, with half a unit of slack for rounding.
    const auto& lines = view->GetLayout().Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.front().top - lines.back().bottom, 200.5f);
    EXPECT_EQ(view->text.substr(view->text.size() - 7), "line 40");
    EXPECT_EQ(view->text.find("line 1\n"), std::string::npos);
    EXPECT_GE(lines.size(), 3u) << "a 200-unit view holds a few 40-unit lines";
    EXPECT_NE(logText->text.find("\nline 1\n"), std::string::npos);
}

// The key is never released here. The second Tick shows that a held key does not toggle again, and
// the second Press counts as a new one.
TEST_F(MobileDebugTest, F12OpensAndClosesIt) {
    keys.Press(KeyCode::F12);
    world.Tick();
    EXPECT_TRUE(console->IsShown());
    world.Tick();
    EXPECT_TRUE(console->IsShown()) << "a key counts once";
    keys.Press(KeyCode::F12);
    world.Tick();
    EXPECT_FALSE(console->IsShown());
}

TEST_F(MobileDebugTest, WithTheDeveloperSwitchFiveQuickTapsInTheTopLeftCornerOpenIt) {
    struct Case {
        const char* name;
        int taps;
        double apart;
        float x, y;
        bool opens;
    };
    const Case cases[] = {
        {"FiveQuickOnes", 5, 0.3, 20, 20, true},
        {"FourAreNotEnough", 4, 0.3, 20, 20, false},
        {"TooSlow", 5, 0.6, 20, 20, false},
        {"ElsewhereOnTheScreen", 5, 0.3, 400, 20, false},
        {"BottomLeftIsNotTheCorner", 5, 0.3, 20, 700, false},
    };
    console->developer = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        console->Hide();
        Wait(3);  // earlier taps are out of the window
        for (int i = 0; i < c.taps; ++i) {
            events.PointerDown(c.x, c.y);
            world.Tick();
            events.PointerUp(c.x, c.y);
            world.Tick();
            if (i + 1 < c.taps)
                Wait(c.apart);
        }
        EXPECT_EQ(console->IsShown(), c.opens);
    }
}

// The corner taps open the console only for a developer: --developer, or "DeveloperMode" 1 set by hand in
// the preferences. Anyone else (a child tapping a corner) meets nothing; F12 opens it in every case.
TEST_F(MobileDebugTest, TheCornerTapsOpenItOnlyWithTheDeveloperSwitchAndF12Always) {
    struct Case {
        const char* name;
        int stored;   // "DeveloperMode" in the preferences; -1: absent
        bool option;  // --developer
        bool opens;
    };
    const Case cases[] = {
        {"NoSwitch", -1, false, false}, {"StoredZero", 0, false, false},
        {"StoredTwo", 2, false, false}, {"StoredOne", 1, false, true},
        {"TheOption", -1, true, true},  {"TheOptionBesideAStoredZero", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs = MemoryPreferenceStore();
        if (c.stored >= 0)
            prefs.SetInt(MobileDebug::DEVELOPER_MODE_KEY, c.stored);
        Build();
        console->developer = console->developer || c.option;  // as the program hands --developer over
        Wait(3);
        TapCornerFiveTimes();
        EXPECT_EQ(console->IsShown(), c.opens);
        console->Hide();
        keys.Press(KeyCode::F12);
        world.Tick();
        EXPECT_TRUE(console->IsShown()) << "F12";
    }
}

TEST_F(MobileDebugTest, NothingOpensItWhileAFullScreenAdCoversTheGame) {
    console->developer = true;
    Input::SetSuspended(world, true);
    keys.Press(KeyCode::F12);
    world.Tick();
    for (int i = 0; i < 5; ++i)
        TapCorner();
    EXPECT_FALSE(console->IsShown());
    Input::SetSuspended(world, false);
}

TEST_F(MobileDebugTest, TheAdsButtonOpensTheSdksDebuggerScreen) {
    // The console is never handed this object; it has to reach it through the world, so the sdk
    // must exist before the click.
    DesktopAdSdk sdk(world, {});
    Click("AdsDebugger");
    EXPECT_TRUE(sdk.Overlay().IsDebuggerShown());
}

// No field of the component is set here, so Log, Show and Hide each meet missing references and
// must simply return.
TEST(MobileDebugWithoutItsParts, IsSilentWithoutContentOrText) {
    World world;
    MobileDebug* console = world.CreateGameObject("MobileDebug")->AddComponent<MobileDebug>();
    world.Tick();
    console->Log("nobody reads this");
    console->Show();
    console->Hide();
    EXPECT_FALSE(console->IsShown());
}

// The game itself, headless: five quick presses in the top-left corner of the menu, then a tap on the
// console's ads button, which is there to be tapped only when the console opened (a tap on an object not
// on screen stops the script with status 2).
TEST(MobileDebugInTheGame, TheCornerOpensTheConsoleForADeveloperOnly) {
    struct Case {
        const char* name;
        const char* option;
        int stored;  // "DeveloperMode"; -1: absent
        bool opens;
    };
    const Case cases[] = {
        {"APlayer", "", -1, false},
        {"TheOption", "--developer", -1, true},
        {"TheStoredSwitch", "", 1, true},
    };
    std::string script = "wait 1\n";
    for (int i = 0; i < 5; ++i)
        script += "press 20 20\nrelease 20 20\nwait 0.3\n";
    script += "tap AdsDebugButton\nwait 0.5\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::GameRun run("console");
        std::map<std::string, int> ints{{"GDPR", 1}, {"PLAYER_YEAR_OLD", 30}};
        if (c.stored >= 0)
            ints[MobileDebug::DEVELOPER_MODE_KEY] = c.stored;
        run.StoreInts(ints);
        EXPECT_EQ(run.Play(script, c.option), c.opens ? 0 : 2) << run.Output();
    }
}

}  // namespace
}  // namespace quibblo
