// The keyboard's order on the game's own screens follows what the player sees: on a stage its buttons,
// the characters from the left with each performer's mute badge straight after it, the loop bar group by
// group, then the stop-all. A test banner never takes the focus, and an icon in use is passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/services/ads/TestAdOverlay.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Screen.h"
#include "stage/IdleGuy.h"
#include "stage/LoopIcon.h"
#include "stage/Stage.h"
#include "ui/MainMenuPanel.h"

using namespace platform;

namespace {

class KeyboardOrderTest : public ::testing::Test {
protected:
    KeyboardOrderTest() {
        Screen::Set(world, 1280, 720, 1);
        assets.decodePictures = false;  // nothing is drawn
        world.SetService<Assets>(&assets);
        world.SetService<PreferenceStore>(&prefs);
        prefs.SetInt("GDPR", 1);  // a returning grown-up: no age gate over the menu
        prefs.SetInt("PLAYER_YEAR_OLD", 30);
        prefs.SetInt("TutorialDone", 1);  // and the first-run guide seen: its skip button is not on the stage
    }
    void Load() {
        ASSERT_TRUE(LoadScene(world, assets, "scenes/main.json"));
        Seconds(2);  // the menu's entrance is over
        navigator = FocusNavigator::Of(world);
        ASSERT_NE(navigator, nullptr);
    }
    void Seconds(double s) {
        for (int i = 0, n = static_cast<int>(s * 240 + 0.5); i < n; ++i)
            world.Tick();
    }
    quibblo::Stage* StartStage(int number) {
        quibblo::GameManager::Instance()->StartNewStage(number);
        quibblo::GameManager::Instance()->mainMenuPanel->Hide();  // as the menu's card does
        Seconds(1.5);                                             // the row of characters comes in
        return quibblo::GameManager::Instance()->CurrentStage();
    }
    /// The name of the object focused after `presses` presses of Tab from none.
    std::string AfterTabs(int presses) {
        navigator->Focus(nullptr);
        for (int i = 0; i < presses; ++i)
            navigator->Next(false);
        return navigator->Focused() ? navigator->Focused()->GetName() : "";
    }

    MemoryPreferenceStore prefs;
    Assets assets{std::string(QUIBBLO_BUILD_DIR) + "/assets", &world};
    World world;
    EventSystem events{world};
    FocusNavigator* navigator = nullptr;
};

// Screen, Tab presses from no focus, the name focused. Stage 1 has a performer on its second character
// (icon 3, in use), and the stand-in ads' test banner is up at the top.
TEST_F(KeyboardOrderTest, TabFollowsTheScreen) {
    Load();
    struct Case {
        const char* screen;
        int presses;
        const char* focused;
    };
    const std::vector<Case> menu = {
        {"menu", 1, "SettingsButton"}, {"menu", 2, "Stage1Button"}, {"menu", 5, "CombosButton"},
        {"menu", 6, "MixesButton"},    {"menu", 7, "ShareButton"},  {"menu", 8, "SettingsButton"},
    };
    for (const Case& c : menu)
        EXPECT_EQ(AfterTabs(c.presses), c.focused) << c.screen << ", " << c.presses << " Tab";

    quibblo::Stage* stage = StartStage(1);
    ASSERT_NE(stage, nullptr);
    auto* icon = stage->GetGameObject().Find("LoopBar/LoopIcon 3")->GetComponent<quibblo::LoopIcon>();
    stage->Drop(*icon, *stage->idleGuyList.at(1));
    Seconds(1);
    TestAdOverlay ads(world, {});
    ads.ShowBanner(1, BannerSize::STANDARD, 10, "test");  // top centre
    Seconds(0.1);
    ASSERT_NE(world.FindActiveByName("AdBanner"), nullptr);
    const std::vector<Case> onStage = {
        {"stage 1", 1, "ExitButton"},   {"stage 1", 3, "RecordButton"},
        {"stage 1", 4, "Beatboxer 2"},  {"stage 1", 5, "MuteBadge 2"},  // straight after its performer
        {"stage 1", 6, "LoopIcon 999"}, {"stage 1", 7, "LoopIcon 1"},
        {"stage 1", 9, "LoopIcon 4"},   // 3 is in use
        {"stage 1", 11, "LoopIcon 6"},  // the beats' group done, the effects'
        {"stage 1", 15, "LoopIcon 10"}, {"stage 1", 16, "LoopIcon 11"},  // then the melodies'
        {"stage 1", 21, "LoopIcon 16"},                                  // and the voices'
        {"stage 1", 25, "LoopIcon 20"}, {"stage 1", 26, "StopAllLoopButton"},
        {"stage 1", 27, "ExitButton"},
    };
    for (const Case& c : onStage)
        EXPECT_EQ(AfterTabs(c.presses), c.focused) << c.screen << ", " << c.presses << " Tab";

    // Up from the performer goes to the stage's buttons, never to the banner above them.
    navigator->Focus(world.FindActiveByName("Beatboxer 2"));
    for (int i = 0; i < 4; ++i) {
        navigator->Move(MoveDirection::UP);
        ASSERT_NE(navigator->Focused(), nullptr);
        EXPECT_NE(navigator->Focused()->GetName(), "AdBanner");
    }
    // From the icon just dropped (greyed, no longer focusable) Tab goes on from its place.
    navigator->Focus(&icon->GetGameObject());
    navigator->Next(false);
    EXPECT_EQ(navigator->Focused()->GetName(), "LoopIcon 4");
    navigator->Focus(&icon->GetGameObject());
    navigator->Next(true);
    EXPECT_EQ(navigator->Focused()->GetName(), "LoopIcon 2");
}

}  // namespace
