// Horror mode as far as the stage takes it: the hand-over on a horror drop, and the horror performer
// placed in the chosen character's place on the rebuilt stage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StageFixture.h"
#include "common/PlayerSettings.h"
#include "platform/services/PreferenceStore.h"
#include "stage/HorrorOnly.h"

using namespace platform;
using quibblo::Beatboxer;
using quibblo::Stage;

namespace {

// Follows horror mode through its two halves and the ways it can be turned down. A horror drop
// changes nothing on the current stage but asks the game, through its services, for a new stage
// and passes the character's number. The new stage is given that number by SetUp and places the
// performer itself in its first frame, so SetUp has to come between Build and the first Tick. Two
// table-driven suites build on this fixture: one for refusals in safe mode, one for stages that
// are set up wrongly.
class StageHorrorTest : public stagetest::StageFixture {
protected:
    /// A stage with 20 performer templates and a horror icon, set up to replace character n.
    void BuildHorrorStage(int n, int templates = 20, bool withHorrorIcon = true) {
        stagetest::StageOptions o;
        o.performerTemplates = templates;
        o.iconIds = {1, Stage::HORROR_ICON_ID};
        Build(o);
        // Without this the icon still exists on the stage but is not known as its horror icon, so
        // tests can still look it up with Icon().
        if (withHorrorIcon)
            stage->horrorLoopIcon = Icon(Stage::HORROR_ICON_ID);
        stage->SetUp(n);  // by the game manager, right after creating the stage
    }
};

TEST_F(StageHorrorTest, AHorrorDropHandsOverToTheGameAndKeepsTheSelection) {
    stagetest::StageOptions o;
    o.iconIds = {1, Stage::HORROR_ICON_ID};
    Build(o);
    world.Tick(0.1f);
    // Drops the banner and review requests a new stage makes, so that the list below holds just
    // what the drop caused.
    services.calls.clear();
    auto* icon = Icon(Stage::HORROR_ICON_ID);
    BeginDrag(icon);
    Enter(Guy(5));
    EndDrag(icon);
    // The last argument, 5, is the chosen character's number, which the next stage needs to place
    // its performer.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"ShowScreenBlocker", "ChangeStage(2, 5)"}));
    EXPECT_TRUE(log.Contains("Drop Loop 999 to  guy 5"));
    // Unlike an ordinary drop, this one places no performer, greys no icon, hides no character and
    // clears no selection.
    EXPECT_TRUE(stage->currentBeatboxers.empty());
    EXPECT_TRUE(icon->enable);
    EXPECT_TRUE(Guy(5)->isShown);
    EXPECT_EQ(stage->selectedLoopIcon, icon);
    EXPECT_EQ(stage->selectedIdleGuy, Guy(5));
}

TEST_F(StageHorrorTest, TheHorrorPerformerTakesTheChosenCharactersPlaceBeforeTheFirstFrameEnds) {
    BuildHorrorStage(5);
    // A single frame has to create the row and then place the performer in it, since the performer
    // needs character 5 to exist.
    world.Tick(0.1f);
    // No drag or drop lines appear, because the stage places this performer without any pointer
    // input.
    EXPECT_EQ(Info(), (std::vector<std::string>{"Stage => SpawnTheBeatboxerForHorrorMode()", "RiseUp() 5",
                                                "LoopIcon 999  =>  Disable()"}));
    ASSERT_EQ(stage->currentBeatboxers.size(), 1u);
    Beatboxer* horror = stage->currentBeatboxers[0].Get();
    EXPECT_EQ(horror->GetGameObject().GetName(), "Beatboxer 5");
    EXPECT_EQ(horror->GetGameObject().GetParent(), container);
    // Character 5 stands one place right of the middle: (5 - 4) * 220 = 220.
    EXPECT_FLOAT_EQ(horror->GetTransform().anchoredPosition.x, 220);
    EXPECT_EQ(horror->GetTransform().anchoredPosition, Guy(5)->PerformingPosition());
    EXPECT_EQ(horror->selectedIdleGuy, Guy(5));
    EXPECT_EQ(horror->selectedLoopIcon, Icon(Stage::HORROR_ICON_ID));
    EXPECT_FALSE(Guy(5)->isShown);
    EXPECT_FALSE(Icon(Stage::HORROR_ICON_ID)->enable);
    EXPECT_EQ(stage->selectedLoopIcon, Icon(Stage::HORROR_ICON_ID)) << "the selection is left set";
    EXPECT_EQ(stage->selectedIdleGuy, Guy(5));

    world.Tick(0.1f);
    EXPECT_TRUE(horror->active);
    EXPECT_TRUE(conductor->isPlaying) << "the horror performer starts the rhythm as it starts itself";
}

TEST_F(StageHorrorTest, AStageThatIsNotSetUpForHorrorPlacesNoHorrorPerformer) {
    stagetest::StageOptions o;
    o.performerTemplates = 20;
    Build(o);
    world.Tick(0.1f);
    EXPECT_TRUE(stage->currentBeatboxers.empty());
    // Not being set up for horror is the normal case, so it must not leave even a warning.
    EXPECT_TRUE(log.lines.empty());
}

// Safe mode holds wherever horror would come on: the horror icon's drop (horror mode), the horror
// performer's icon (marked as horror's own), and a horror stage set up by the game. Each is refused with a
// line, whatever road brought it (a drag, or a drop done for the player by a replay or the die), and the
// stage stays an ordinary one that plays on.
enum class HorrorWay {
    HORROR_DROP,
    HORROR_DROP_FOR_THE_PLAYER,
    HORROR_PERFORMER_DROP,
    HORROR_STAGE,
    // Calls the switch to horror mode directly, without a drop, so the switch needs its own check
    // of safe mode.
    HAND_OVER
};

struct SafeModeCase {
    const char* name;
    HorrorWay way;
    // The exact text of the one warning expected.
    const char* line;
};

class StageSafeModeTest : public StageHorrorTest, public ::testing::WithParamInterface<SafeModeCase> {};

TEST_P(StageSafeModeTest, RefusesTheWayIntoHorrorWithALineAndPlaysOn) {
    const SafeModeCase& c = GetParam();
    // Stored before the stage is built, so that a horror stage already finds safe mode on in its
    // first frame.
    PreferenceStore::Of(world).SetInt(quibblo::PlayerSettings::SAFE_MODE_KEY, 1);
    stagetest::StageOptions o;
    o.performerTemplates = 20;
    o.iconIds = {1, 20, Stage::HORROR_ICON_ID};
    Build(o);
    Icon(20)->GetGameObject().AddComponent<quibblo::HorrorOnly>();
    // With a horror icon and 20 templates the stage lacks nothing for horror, so safe mode is the
    // one reason left to refuse.
    stage->horrorLoopIcon = Icon(20);
    // The horror stage has to be set up before the first frame, while the other ways need the row
    // that this frame creates.
    if (c.way == HorrorWay::HORROR_STAGE)
        stage->SetUp(5);
    world.Tick(0.1f);
    services.calls.clear();
    if (c.way == HorrorWay::HORROR_DROP) {
        DropOn(Icon(Stage::HORROR_ICON_ID), Guy(5));
    } else if (c.way == HorrorWay::HORROR_DROP_FOR_THE_PLAYER) {
        stage->Drop(*Icon(Stage::HORROR_ICON_ID), *Guy(5));
    } else if (c.way == HorrorWay::HORROR_PERFORMER_DROP) {
        stage->Drop(*Icon(20), *Guy(5));
    } else if (c.way == HorrorWay::HAND_OVER) {
        // The switch is made for the selected character, which is set by hand here because no
        // pointer chose one.
        stage->selectedIdleGuy = Guy(5);
        stage->SwitchToHorrorMode();
    }
    world.Tick(0.1f);
    // Comparing the whole list also proves that the refusal is logged once, not once per check it
    // passes through.
    EXPECT_EQ(log.Texts(LogLevel::WARNING), std::vector<std::string>{c.line});
    EXPECT_TRUE(services.calls.empty()) << "no screen blocker, no rebuild";
    EXPECT_TRUE(stage->currentBeatboxers.empty());
    EXPECT_EQ(stage->idleGuyPositionNeedSpawn, Stage::NO_HORROR_SPAWN);
    EXPECT_TRUE(Guy(5)->isShown);
    EXPECT_FALSE(log.Contains("Drop Loop 999 to  guy 5"));
    EXPECT_FALSE(log.Contains("Drop Loop 20 to  guy 5"));
    // The direct call has no dropped icon, so there is no return home to check.
    if (c.way != HorrorWay::HAND_OVER) {
        EXPECT_FALSE(stage->selectedLoopIcon) << "the icon went home";
    }
    // Uses the same character that was refused to horror, which shows that it is still free for an
    // ordinary performer.
    EXPECT_NE(DropOn(Icon(1), Guy(5)), nullptr) << "the stage plays on";
}

// Dragging the horror icon and dropping it for the player expect the same line, as the refusal
// does not depend on how the drop came about. The lambda names each test after its row, so names
// must be unique and valid in an identifier.
INSTANTIATE_TEST_SUITE_P(
    SafeMode, StageSafeModeTest,
    ::testing::Values(SafeModeCase{"HorrorIconDragged", HorrorWay::HORROR_DROP,
                                   "Stage => safe mode is on: loop icon 999 stays off the stage"},
                      SafeModeCase{"HorrorIconDroppedForThePlayer", HorrorWay::HORROR_DROP_FOR_THE_PLAYER,
                                   "Stage => safe mode is on: loop icon 999 stays off the stage"},
                      SafeModeCase{"HorrorPerformersIcon", HorrorWay::HORROR_PERFORMER_DROP,
                                   "Stage => safe mode is on: loop icon 20 stays off the stage"},
                      SafeModeCase{"HorrorStage", HorrorWay::HORROR_STAGE,
                                   "Stage => safe mode is on: no horror performer on character 5"},
                      SafeModeCase{"HorrorModeAskedFor", HorrorWay::HAND_OVER,
                                   "Stage => safe mode is on: no horror mode"}),
    [](const auto& info) { return std::string(info.param.name); });

struct HorrorFailure {
    const char* name;
    int n;
    int templates;
    bool horrorIcon;
    bool brokenRow;
    std::string error;
};

class StageHorrorFailureTest : public StageHorrorTest, public ::testing::WithParamInterface<HorrorFailure> {};

TEST_P(StageHorrorFailureTest, IsLoggedAndLeavesTheStageWithoutAHorrorPerformer) {
    const HorrorFailure& c = GetParam();
    BuildHorrorStage(c.n, c.templates, c.horrorIcon);
    // This template has an Image but no IdleGuy, so no row can be made from it. The stage gets a
    // plain pointer, so the local owner has to live until the ticks are done.
    std::unique_ptr<Template> notAGuy =
        Template::Parse(R"({ "name": "Rock", "components": [ { "type": "Image" } ] })", "rock.json");
    if (c.brokenRow)
        stage->idleGuyPrefab = notAGuy.get();
    world.Tick(0.1f);
    const auto errors = log.Texts(LogLevel::ERROR);
    // Must be an ASSERT, because calling back() on an empty list is undefined.
    ASSERT_FALSE(errors.empty());
    // Just the last error is compared, since a broken row may log others before it.
    EXPECT_EQ(errors.back(), c.error);
    EXPECT_TRUE(stage->currentBeatboxers.empty());
    EXPECT_TRUE(Icon(Stage::HORROR_ICON_ID)->enable);
    // With a broken row there are no characters to look up or drop on, so these checks are
    // skipped.
    if (!c.brokenRow) {
        for (int id = 1; id <= 7; ++id)
            EXPECT_TRUE(Guy(id)->isShown) << "the stage is otherwise normal";
        EXPECT_NE(DropOn(Icon(1), Guy(2)), nullptr);
    }
}

// Each row spoils one thing in an otherwise working setup. Characters 0 and 9 lie on either side
// of the valid 1 to 7, and two templates stand against the twenty of the working case.
INSTANTIATE_TEST_SUITE_P(
    Horror, StageHorrorFailureTest,
    ::testing::Values(
        HorrorFailure{"NoHorrorIcon", 5, 20, false, false,
                      "Stage => SpawnTheBeatboxerForHorrorMode() => NO horror Icon ...."},
        HorrorFailure{"NoTemplate20", 5, 2, true, false, "Cannot get the BLACK Beatbox... "},
        HorrorFailure{"CharacterNine", 9, 20, true, false, "idleGuyPositionNeedSpawn WRONG postion... "},
        HorrorFailure{"CharacterZero", 0, 20, true, false, "idleGuyPositionNeedSpawn WRONG postion... "},
        HorrorFailure{"RowIncomplete", 5, 20, true, true, "The Idle Guys not ready......"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
