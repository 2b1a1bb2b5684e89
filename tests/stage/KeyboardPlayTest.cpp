// A stage played from the keyboard: Return on a loop icon picks it up, the arrows choose a character,
// Return drops it there with the lines a drag onto that character writes, Escape puts it back as a drag
// let go over nothing; Return stops a performer as a tap does; Space presses the stop-all button only
// while the pointer could.
#include <gtest/gtest.h>

#include "StageFixture.h"
#include "common/PlayerSettings.h"
#include "platform/app/Application.h"
#include "platform/services/PreferenceStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "stage/KeyboardPlay.h"

namespace stagetest {
namespace {

using platform::KeyCode;

class KeyboardPlayTest : public StageFixture {
protected:
    static constexpr float DT = 1.0f / 240.0f;

    void SetUp() override {
        platform::Screen::Set(world, 1920, 1080, 1.0f);
        world.SetService<platform::Application>(&app);
        app.SetBackHandler([this] { ++gameBacks; });
        platform::GameObject* focus = world.CreateGameObject("Focus");
        navigator = focus->AddComponent<platform::FocusNavigator>();
        play = focus->AddComponent<quibblo::KeyboardPlay>();
        StageOptions options;
        options.performerTemplates = 3;
        options.iconIds = {1, 2, 3};
        Build(options);
        // As in the stages' templates, the cover lies over the button as its sibling, not its child.
        blockImage->GetGameObject().SetParent(stageObject);
        Run(1.0f, DT);  // the row has risen
    }
    void Press(KeyCode key) {
        keys.Press(key);
        world.Tick(DT);
        keys.Release(key);
        world.Tick(DT);
    }
    void Focus(platform::Component* c) { navigator->Focus(&c->GetGameObject()); }
    int ChosenId() const { return play->Chosen() ? play->Chosen()->ID : 0; }

    platform::Application app;
    int gameBacks = 0;
    platform::EventSystem events{world};
    platform::Keyboard keys{world};
    platform::FocusNavigator* navigator = nullptr;
    quibblo::KeyboardPlay* play = nullptr;
};

TEST_F(KeyboardPlayTest, ReturnDropsAPickedUpLoopOnTheChosenCharacterWithTheLinesOfADrag) {
    // Icon 3 stands below character 3 (the icons are 160 apart from -600, the characters 220 from -660).
    Focus(Icon(2));
    Press(KeyCode::RETURN);
    ASSERT_TRUE(play->IsCarrying());
    EXPECT_EQ(ChosenId(), 2) << "the character nearest the icon is chosen first";
    Press(KeyCode::RIGHT);
    Press(KeyCode::RIGHT);
    EXPECT_EQ(ChosenId(), 4);
    Press(KeyCode::LEFT);
    EXPECT_EQ(ChosenId(), 3);
    EXPECT_NEAR(Icon(2)->GetTransform().GetWorldPosition().x, Guy(3)->GetTransform().GetWorldPosition().x, 1)
        << "the icon is held over the chosen character";
    EXPECT_TRUE(stage->currentBeatboxers.empty()) << "choosing drops nothing";
    const std::size_t from = Info().size();
    Press(KeyCode::RETURN);
    EXPECT_FALSE(play->IsCarrying());
    EXPECT_EQ(InfoSince(from),
              (std::vector<std::string>{"GameManager => HandlePointerEnter_IdleGuy 3",
                                        "Stage => HandleEndDrag_LoopIcon()", "Drop Loop 2 to  guy 3",
                                        "RiseUp() 3", "LoopIcon 2  =>  Disable()",
                                        "GameManager => HandleBeatboxerReadyToPerform()"}));
    ASSERT_EQ(stage->currentBeatboxers.size(), 1u);
    EXPECT_EQ(navigator->Focused(), &Icon(2)->GetGameObject()) << "the focus goes back to the icon";

    // The same drop made with the pointer's handlers, on the next icon and character, writes the same.
    const std::size_t dragFrom = Info().size();
    DropOn(Icon(3), Guy(5));
    world.Tick(DT);
    EXPECT_EQ(InfoSince(dragFrom),
              (std::vector<std::string>{"GameManager => HandlePointerEnter_IdleGuy 5",
                                        "Stage => HandleEndDrag_LoopIcon()", "Drop Loop 3 to  guy 5",
                                        "RiseUp() 5", "LoopIcon 3  =>  Disable()",
                                        "GameManager => HandleBeatboxerReadyToPerform()"}));
}

TEST_F(KeyboardPlayTest, EscapePutsTheLoopBackAsADragLetGoOverNothingAndThenLeavesAsBefore) {
    const platform::Vector2 home = Icon(1)->GetTransform().GetWorldPosition().XY();
    Focus(Icon(1));
    Press(KeyCode::RETURN);
    ASSERT_TRUE(play->IsCarrying());
    const std::size_t from = Info().size();
    app.Back();  // Escape
    EXPECT_EQ(gameBacks, 0) << "the carried loop took the back action";
    EXPECT_EQ(InfoSince(from), (std::vector<std::string>{"Stage => HandleEndDrag_LoopIcon()"}));
    EXPECT_FALSE(play->IsCarrying());
    EXPECT_TRUE(stage->currentBeatboxers.empty());
    Run(0.4f, DT);
    EXPECT_NEAR(Icon(1)->GetTransform().GetWorldPosition().x, home.x, 0.01) << "home in 0.3 s";
    EXPECT_TRUE(Icon(1)->enable);
    app.Back();
    EXPECT_EQ(gameBacks, 1) << "nothing carried: Escape is the game's again";
    Press(KeyCode::TAB);
    EXPECT_NE(navigator->Focused(), nullptr);
    EXPECT_EQ(navigator->Focused()->GetComponent<quibblo::IdleGuy>(), nullptr)
        << "the characters take the focus only while a loop is carried";
}

// A stage made before safe mode was switched on still shows its horror icon; carried there by the
// keyboard in safe mode, it goes home as a drop on nothing and horror mode does not start.
TEST_F(KeyboardPlayTest, InSafeModeTheHorrorIconCarriedToACharacterGoesHome) {
    quibblo::LoopIcon* horror = Icon(3);
    horror->ID = quibblo::Stage::HORROR_ICON_ID;
    platform::PreferenceStore::Of(world).SetInt(quibblo::PlayerSettings::SAFE_MODE_KEY, 1);
    services.calls.clear();
    Focus(horror);
    Press(KeyCode::RETURN);
    ASSERT_TRUE(play->IsCarrying());
    Press(KeyCode::RETURN);
    EXPECT_FALSE(play->IsCarrying());
    EXPECT_TRUE(services.calls.empty()) << "no screen blocker, no rebuild";
    EXPECT_FALSE(log.Contains("Drop Loop 999 to  guy 3"));
    EXPECT_TRUE(log.Contains("Stage => safe mode is on: loop icon 999 stays off the stage"));
    EXPECT_TRUE(Guy(3)->isShown);
    EXPECT_TRUE(horror->enable);
}

TEST_F(KeyboardPlayTest, AGreyedIconIsNotPickedUpAndReturnStopsAPerformerAsATapDoes) {
    quibblo::Beatboxer* performer = DropOn(Icon(1), Guy(4));
    ASSERT_NE(performer, nullptr);
    world.Tick(DT);
    Focus(Icon(1));
    Press(KeyCode::RETURN);
    EXPECT_FALSE(play->IsCarrying()) << "its performer plays its loop";

    Focus(performer);
    const std::size_t from = Info().size();
    Press(KeyCode::RETURN);
    const auto lines = InfoSince(from);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Click on 4");
    EXPECT_FALSE(performer->active);
}

TEST_F(KeyboardPlayTest, SpacePressesTheStopAllButtonOnlyWhileItsCoverIsOff) {
    Press(KeyCode::SPACE);  // no rhythm: the cover is over the button
    const auto before = Info();
    EXPECT_EQ(std::count(before.begin(), before.end(), "GameManager => StopAllLoops(0)"), 0);
    DropOn(Icon(1), Guy(2));
    DropOn(Icon(2), Guy(6));
    Run(0.5f, DT);
    ASSERT_TRUE(conductor->isPlaying);
    Press(KeyCode::SPACE);
    EXPECT_FALSE(conductor->isPlaying);
    const auto info = Info();
    EXPECT_EQ(std::count(info.begin(), info.end(), "GameManager => StopAllLoops(2)"), 1);
}

TEST_F(KeyboardPlayTest, ACarryEndsQuietlyWhenItsStageGoes) {
    Focus(Icon(1));
    Press(KeyCode::RETURN);
    ASSERT_TRUE(play->IsCarrying());
    world.Destroy(stageObject);
    world.Tick(DT);
    world.Tick(DT);
    EXPECT_FALSE(play->IsCarrying());
    app.Back();
    EXPECT_EQ(gameBacks, 1) << "the carry's back taker went with it";
    EXPECT_EQ(log.Texts(platform::LogLevel::ERROR), std::vector<std::string>{});
}

}  // namespace
}  // namespace stagetest
