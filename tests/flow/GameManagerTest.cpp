// The game manager: stages made from the menu and left again, the horror switch, the end of a mix and
// the review prompt, and what it does with bad scenes.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "FlowFixture.h"

using namespace platform;
using quibblo::GameManager;
using quibblo::ScreenBlocker;
using quibblo::Stage;

namespace {

using Lines = std::vector<std::string>;

// Adds nothing to FlowFixture. gtest builds a new fixture object for each test, so a test has to
// call Load() itself and can set prefs, services and scene options first. A body that loads the
// scene again for another case unloads it and ticks the world before doing so.
class GameManagerTest : public flowtest::FlowFixture {};

// --- stages ---------------------------------------------------------------------------------------

TEST_F(GameManagerTest, OpensOnTheMenuAndEachStageButtonMakesItsStageAndHidesTheMenuInTheSameClick) {
    Load();
    EXPECT_TRUE(Shown("MainMenu"));
    EXPECT_EQ(CurrentStage(), nullptr);
    struct Case {
        const char* button;
        const char* mark;
    };
    for (const Case& c :
         {Case{"Stage1Button", "One"}, Case{"Stage2Button", "Two"}, Case{"Stage4Button", "Four"}}) {
        SCOPED_TRACE(c.button);
        // On the first pass there is no stage yet, so this also checks that an exit request on the
        // menu does no harm. On later passes it leaves the stage of the previous case, and the
        // half second outlasts the delay of about 0.2 s before a left stage is destroyed.
        gameManager->HandleRequestExitStage();
        Run(0.5f);
        ASSERT_TRUE(Shown("MainMenu"));
        Click(c.button);
        EXPECT_EQ(CurrentMark(), c.mark);
        EXPECT_FALSE(Shown("MainMenu")) << "hidden in the same click";
        EXPECT_EQ(CurrentStage()->GetGameObject().GetParent(), world.GetRoot(0)->Find("UI/StageContainer"));
    }
    EXPECT_TRUE(log.Texts(LogLevel::ERROR).empty());
}

TEST_F(GameManagerTest, StageThreeDestroysTheCurrentStageAndMakesNoneWithoutAWord) {
    Load();
    Click("Stage1Button");
    // A Ref tests false once its object is destroyed, which a raw pointer could not tell. It has
    // to be taken before the call, because CurrentStage() is null afterwards.
    Ref<Stage> first(CurrentStage());
    // Lines of any level are counted, so a warning or an info line would fail the test as surely
    // as an error.
    const std::size_t lines = log.lines.size();
    gameManager->StartNewStage(3);
    EXPECT_EQ(CurrentStage(), nullptr);
    // The manager drops the stage at once, but the object itself is expected gone only after a
    // tick.
    world.Tick(DT);
    EXPECT_FALSE(first);
    EXPECT_EQ(log.lines.size(), lines);
}

TEST_F(GameManagerTest, ChangeStageRebuildsOnlyStageTwo) {
    Load();
    gameManager->ChangeStage(1);
    EXPECT_EQ(CurrentStage(), nullptr);
    gameManager->ChangeStage(2);
    EXPECT_EQ(CurrentMark(), "Two");
    // Both calls log, though only the second makes a stage. The list is compared whole and no tick
    // has run, so the review request that a stage brings is not in it yet.
    EXPECT_EQ(Info(), (Lines{"ChangeStage(1)", "ChangeStage(2)"}));
}

// A scene that cannot make the stage leaves the player on the menu, with an error that says what lacks.
TEST_F(GameManagerTest, AStageThatCannotBeMadeLeavesThePlayerOnTheMenu) {
    struct Case {
        const char* name;
        const char* fields;
        const char* button;
        const char* error;
    };
    // Stages 1, 2 and 4 use template indices 0, 1 and 2, so the number on the button is not the
    // index. Stage4Button with one template listed asks for index 2 of a list of 1. A null entry
    // still counts as listed, hence "3 listed" for the missing stage 2 template.
    const Case cases[] = {
        {"a short template list", R"(, "stragePrefabs": ["stage_1.json"])", "Stage4Button",
         "GameManager => stragePrefabs has no stage template at index 2 (1 listed)"},
        {"a missing template", R"(, "stragePrefabs": ["stage_1.json", null, "stage_4.json"])", "Stage2Button",
         "GameManager => stragePrefabs has no stage template at index 1 (3 listed)"},
        {"no stage container", R"(, "stageContainer": null)", "Stage1Button",
         "GameManager => the scene gives no stage container: no stage is made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a scene built from its own fields. The log is cleared after the old
        // scene has gone, so that lines from its teardown cannot enter the error list compared
        // below.
        world.UnloadScene();
        world.Tick(DT);
        log.Clear();
        flowtest::FlowOptions o;
        o.gameManagerFields = c.fields;
        Load(o);
        Click(c.button);
        EXPECT_EQ(CurrentStage(), nullptr);
        EXPECT_TRUE(Shown("MainMenu"));
        EXPECT_EQ(log.Texts(LogLevel::ERROR), (Lines{c.error}));
        // Looks again half a second later, so that a delayed step which hid the menu after the
        // failed click would be caught too.
        Run(0.5f);
        EXPECT_TRUE(Shown("MainMenu"));
    }
}

TEST_F(GameManagerTest, LeavingAStageWithoutPerformersEndsNoMixAndTheStageGoesAFifthOfASecondLater) {
    Load();
    Click("Stage1Button");
    Run(0.5f);
    Ref<Stage> left(CurrentStage());
    log.Clear();
    Click("ExitButton");
    EXPECT_TRUE(Shown("MainMenu"));
    // The whole info list is the stop-all line. No performer was dropped, so no end-of-mix line
    // such as HandleAllLoopsStopedEvent may follow it.
    EXPECT_EQ(Info(), (Lines{"GameManager => StopAllLoops(0)"}));
    // The two runs bracket the 0.2 s delay: the stage is still there at 0.1 s and gone at 0.25 s.
    // The gap on either side keeps the test from depending on the exact tick.
    Run(0.1f);
    EXPECT_TRUE(left);
    Run(0.15f);
    EXPECT_FALSE(left);
    EXPECT_EQ(CurrentStage(), nullptr);
}

TEST_F(GameManagerTest, LeavingAStageWhilePerformersSingShowsTheMenuBeforeTheEndOfTheMix) {
    flowtest::FakeAdsPacing ads;
    world.SetService<quibblo::FullScreenAdsPacing>(&ads);
    Load();
    Click("Stage1Button");
    Run(0.5f);
    Drop(1, 2);
    Run(0.2f);
    bool menuShownFirst = false;
    // The listener runs inside the exit click and notes whether the menu is up at that moment. The
    // flag starts false, so the test also fails if the stop-all event is not raised at all.
    CurrentStage()->onStopAllLoops.Add(this, [&] { menuShownFirst = Shown("MainMenu"); });
    Click("ExitButton");
    EXPECT_TRUE(menuShownFirst);
    // The mix is counted because both conditions hold: a performer was singing and an ads manager
    // is present.
    EXPECT_EQ(prefs.GetInt("MixMusicCount", 0), 1);
}

TEST_F(GameManagerTest, EveryStageAsksTheAdsManagerForAStandardBannerWhenItStarts) {
    flowtest::FakeAdsPacing ads;
    world.SetService<quibblo::FullScreenAdsPacing>(&ads);
    Load();
    Click("Stage1Button");
    Run(0.5f);
    // The list holds one entry per request, and 0 is the value for the standard banner. The second
    // stage adds its own 0, which shows that the request belongs to the stage's start and is not
    // made once per game.
    EXPECT_EQ(ads.banners, (std::vector<int>{0}));
    Click("ExitButton");
    Run(0.5f);
    Click("Stage2Button");
    Run(0.5f);
    EXPECT_EQ(ads.banners, (std::vector<int>{0, 0}));
}

TEST_F(GameManagerTest, AStagePickedWithinAFifthOfASecondOfLeavingAnotherStays) {
    Load();
    Click("Stage1Button");
    Run(0.5f);
    Ref<Stage> left(CurrentStage());
    Click("ExitButton");
    // The old stage is left at 0 s, the new one is picked at 0.05 s, and the delayed removal falls
    // due at about 0.2 s. It must destroy the stage that was left, not whichever stage is current
    // by then.
    Run(0.05f);
    Click("Stage4Button");
    Ref<Stage> picked(CurrentStage());
    Run(0.5f);
    EXPECT_FALSE(left);
    EXPECT_TRUE(picked);
    EXPECT_EQ(CurrentMark(), "Four");
}

TEST_F(GameManagerTest, SwitchingStagesOverAndOverLeavesNothingBehind) {
    Load();
    auto roundTrip = [this](const char* button) {
        Click(button);
        Run(0.5f);
        Click("ExitButton");
        Run(0.5f);
    };
    roundTrip("Stage1Button");
    // The baseline is taken after one full round trip, so objects made once on first use are
    // already in it. The nine further trips must then end on exactly the same count. Each trip
    // waits half a second after the exit, or the left stage would still be alive when counted.
    const std::size_t objects = Object::LiveCount();
    for (int round = 0; round < 3; ++round)
        for (const char* button : {"Stage1Button", "Stage2Button", "Stage4Button"})
            roundTrip(button);
    EXPECT_EQ(Object::LiveCount(), objects);
}

// --- horror mode ------------------------------------------------------------------------------------

TEST_F(GameManagerTest, TheHorrorIconRebuildsTheStageAsStageTwoWithTheHorrorPerformerInTheChosenPlace) {
    for (const char* button : {"Stage1Button", "Stage4Button"}) {
        SCOPED_TRACE(button);
        Load();
        Click(button);
        Run(1.0f);
        Drop(1, 2);
        Run(0.2f);
        Ref<Stage> old(CurrentStage());
        Ref<quibblo::Beatboxer> singer(old->currentBeatboxers.at(0));
        // Cleared so that the count of one below covers just the end of the mix caused by the
        // horror icon.
        log.Clear();

        Drop(Stage::HORROR_ICON_ID, 5);  // the stage shows the blocker and asks for the switch
        EXPECT_TRUE(ScreenBlocker::Instance->isShown());
        EXPECT_FALSE(singer->active) << "the old performers stop at once";
        EXPECT_EQ(Count("GameManager => HandleAllLoopsStopedEvent"), 1u);
        // The switch is bracketed: the old stage is still current 0.15 s after the drop, and the
        // new one has replaced it by 0.25 s.
        Run(0.15f);
        EXPECT_EQ(CurrentStage(), old.Get());
        Run(0.1f);  // 0.25 s
        EXPECT_FALSE(old);
        ASSERT_EQ(CurrentMark(), "Two");
        Stage* horror = CurrentStage();
        // The place where the icon was dropped travels to the new stage. Places count from 1 and
        // the list from 0, so place 5 is idleGuyList.at(4), whose idle figure must be hidden
        // because the horror performer stands there.
        EXPECT_EQ(horror->idleGuyPositionNeedSpawn, 5);
        ASSERT_EQ(horror->currentBeatboxers.size(), 1u);
        EXPECT_EQ(horror->currentBeatboxers[0]->GetGameObject().GetName(), "Beatboxer 5");
        EXPECT_FALSE(horror->idleGuyList.at(4)->isShown);
        EXPECT_TRUE(log.Contains("Stage => SpawnTheBeatboxerForHorrorMode()"));

        auto* animator = ScreenBlocker::Instance->GetComponent<Animator>();
        Run(0.9f);  // 1.15 s
        EXPECT_EQ(animator->CurrentStateName(), "Up") << "the fade has not begun";
        Run(0.1f);  // 1.25 s
        EXPECT_EQ(animator->CurrentStateName(), "FadeOut");
        EXPECT_TRUE(ScreenBlocker::Instance->isShown()) << "the cover stays while it fades";
        Run(0.3f);  // 1.55 s
        EXPECT_FALSE(ScreenBlocker::Instance->isShown());
        EXPECT_FALSE(Shown("ScreenBlocker"));
        EXPECT_TRUE(log.Texts(LogLevel::ERROR).empty());
        world.UnloadScene();
        world.Tick(DT);
    }
}

// The scare ends when the horror performer goes: by a tap (another performer still singing on the dark
// stage) or by the stop-all. The stage the horror icon was dropped on comes back as it was made: its
// template, its seed, its row at the same heights, and no performer.
TEST_F(GameManagerTest, WhenTheHorrorPerformerLeavesTheStageComesBackWithItsOwnLookAndRow) {
    struct Case {
        const char* how;
        const char* button;
        const char* mark;
        bool byStopAll;
    };
    for (const Case& c : {Case{"a tap, another singing", "Stage1Button", "One", false},
                          Case{"the stop-all", "Stage4Button", "Four", true}}) {
        SCOPED_TRACE(c.how);
        Load();
        Click(c.button);
        Run(1.0f);
        Stage* before = CurrentStage();
        // The seed and the positions are copied as values, because the switch destroys this stage
        // and the pointer must not be used after it.
        const std::uint32_t seed = before->seed;
        std::vector<Vector2> row;
        for (const auto& guy : before->idleGuyList)
            row.push_back(guy->PerformingPosition());
        Drop(Stage::HORROR_ICON_ID, 5);
        // By 1.55 s the cover of the way in has gone, as the test above shows. Waiting 1.6 s means
        // that a blocker seen later can only belong to the way back.
        Run(1.6f);
        ASSERT_EQ(CurrentMark(), "Two");
        Ref<Stage> horror(CurrentStage());
        ASSERT_TRUE(horror->horrorBeatboxer);
        Drop(1, 2);
        Run(0.2f);
        ASSERT_EQ(horror->currentBeatboxers.size(), 2u);
        log.Clear();

        // Stopping the horror performer alone leaves the second one singing, while the stop-all
        // ends both. Either way has to start the same return, with the number of the stage the
        // icon was dropped on.
        if (c.byStopAll)
            horror->StopAllLoops();
        else
            horror->horrorBeatboxer->StopPerforming();
        EXPECT_TRUE(log.Contains(std::string("GameManager => the horror performer has left: back to stage ") +
                                 (c.byStopAll ? "4" : "1")));
        EXPECT_TRUE(ScreenBlocker::Instance->isShown()) << "the way back is covered as the way in";
        Run(0.1f);
        EXPECT_TRUE(horror->currentBeatboxers.empty()) << "whoever still sang on the dark stage stops";
        Run(0.2f);
        EXPECT_FALSE(horror);
        ASSERT_EQ(CurrentMark(), c.mark);
        Stage* back = CurrentStage();
        EXPECT_EQ(back->seed, seed);
        // If place 5 were still set here, the returned stage would be marked for a horror
        // performer again.
        EXPECT_EQ(back->idleGuyPositionNeedSpawn, Stage::NO_HORROR_SPAWN);
        EXPECT_TRUE(back->currentBeatboxers.empty());
        // An ASSERT, because the loop below indexes both lists. Positions are compared without a
        // tolerance: the same template and seed must give the very same row.
        ASSERT_EQ(back->idleGuyList.size(), row.size());
        for (std::size_t i = 0; i < row.size(); ++i) {
            EXPECT_EQ(back->idleGuyList[i]->PerformingPosition().x, row[i].x) << i;
            EXPECT_EQ(back->idleGuyList[i]->PerformingPosition().y, row[i].y) << i;
        }
        Run(1.5f);
        EXPECT_FALSE(ScreenBlocker::Instance->isShown());
        Drop(1, 3);
        Run(0.2f);
        EXPECT_EQ(CurrentStage()->currentBeatboxers.size(), 1u) << "an ordinary stage to play on";
        EXPECT_TRUE(log.Texts(LogLevel::ERROR).empty());
        world.UnloadScene();
        world.Tick(DT);
    }
}

TEST_F(GameManagerTest, LeavingTheDarkStageForTheMenuMakesNoStageAgain) {
    Load();
    Click("Stage1Button");
    Run(1.0f);
    Drop(Stage::HORROR_ICON_ID, 3);
    Run(1.6f);
    ASSERT_EQ(CurrentMark(), "Two");
    log.Clear();
    // The exit stops the horror performer, which in the test above brings the old stage back. Here
    // the player is leaving, so the return must not start. The 1.5 s that follow are well past the
    // 0.3 s within which a return would have made its stage.
    Click("ExitButton");  // the exit stops the horror performer too
    Run(1.5f);
    EXPECT_EQ(CurrentStage(), nullptr);
    EXPECT_TRUE(Shown("MainMenu"));
    EXPECT_FALSE(log.Contains("GameManager => the horror performer has left: back to stage 1"));
}

TEST_F(GameManagerTest, TheHorrorSwitchAsksForStageTwoOnlyAndNeedsAStage) {
    Load();
    // The two-argument form is the horror switch. It logs its request before anything is decided,
    // so both refused calls appear in the list below although neither changes the stage.
    gameManager->ChangeStage(2, 3);
    Run(0.5f);
    EXPECT_EQ(CurrentStage(), nullptr) << "no stage to switch";
    Click("Stage1Button");
    gameManager->ChangeStage(4, 3);
    Run(0.5f);
    EXPECT_EQ(CurrentMark(), "One");
    EXPECT_EQ(Info(),
              (Lines{"ChangeStage(2) with selected Idle GUY 3", "ChangeStage(4) with selected Idle GUY 3",
                     "GameManager => RequestInAppReview()"}));
}

// --- the end of a mix ---------------------------------------------------------------------------------

TEST_F(GameManagerTest, WithoutAnAdsManagerNoMixIsCountedAndADueReviewIsShownAtOnce) {
    Load();
    Click("Stage1Button");
    Run(0.5f);
    PlayAMix();
    // The default of -1 tells a key that was not written from a stored 0.
    EXPECT_EQ(prefs.GetInt("MixMusicCount", -1), -1);
    EXPECT_FALSE(Shown("ReviewPanel"));
    // Ten makes the review due. With no ads manager the next mix shows the prompt but leaves the
    // count at 10.
    prefs.SetInt("MixMusicCount", 10);
    PlayAMix();
    EXPECT_TRUE(Shown("ReviewPanel"));
    EXPECT_EQ(prefs.GetInt("MixMusicCount", 0), 10);
}

TEST_F(GameManagerTest, NineCountedMixesShowNothingAndTheTenthShowsTheReviewPrompt) {
    flowtest::FakeAdsPacing ads;
    world.SetService<quibblo::FullScreenAdsPacing>(&ads);
    Load();
    Click("Stage1Button");
    Run(0.5f);
    for (int mix = 1; mix <= 9; ++mix)
        PlayAMix();
    EXPECT_EQ(prefs.GetInt("MixMusicCount", 0), 9);
    EXPECT_FALSE(Shown("ReviewPanel"));
    // The text has to match the game's log line letter for letter, its spelling of the prefix
    // included. A change on one side alone would let this check for zero pass for the wrong
    // reason.
    EXPECT_EQ(Count("GameManger => Show Review Panel"), 0u);
    PlayAMix();
    EXPECT_TRUE(Shown("ReviewPanel"));
    EXPECT_EQ(Count("GameManager => IsThisTimeForShowInAppReview() => YES, THIS TIME...."), 1u);
    EXPECT_EQ(Count("GameManger => Show Review Panel"), 1u);
}

TEST_F(GameManagerTest, AnEndOfAMixAtWhichAnInterstitialIsDueIsNotCounted) {
    flowtest::FakeAdsPacing ads;
    ads.due = true;
    world.SetService<quibblo::FullScreenAdsPacing>(&ads);
    // The review would be due at this count, so a missing prompt shows that the interstitial takes
    // its place and is not merely that the count was too low.
    prefs.SetInt("MixMusicCount", 10);
    Load();
    Click("Stage1Button");
    Run(0.5f);
    Drop(1, 2);
    Run(0.1f);
    CurrentStage()->StopAllLoops();
    // Brackets the 1.2 s delay: nothing is shown at 1.15 s, and the interstitial is there by 1.25
    // s.
    Run(1.15f);
    EXPECT_TRUE(ads.shown.empty());
    Run(0.1f);
    EXPECT_EQ(ads.shown, (Lines{""})) << "1.2 s later, with no placement name";
    EXPECT_EQ(Count("GameManager => ShowInterstitialAds"), 1u);
    EXPECT_EQ(prefs.GetInt("MixMusicCount", 0), 10);
    EXPECT_FALSE(Shown("ReviewPanel")) << "an interstitial never brings the prompt";
}

// The count stops at the int's end: a file that holds the largest count (written by hand, or by a very long
// life) neither wraps round to a negative count nor loses the prompt.
TEST_F(GameManagerTest, TheCountStopsAtTheIntsLargestValue) {
    struct Case {
        const char* name;
        int stored;
    };
    // From INT_MAX - 1 the first mix reaches INT_MAX and the second must leave it there. From
    // INT_MAX both must. Adding one more would overflow a signed int, which is undefined in C++.
    for (const Case& c : {Case{"one below the end", INT_MAX - 1}, Case{"at the end", INT_MAX}}) {
        SCOPED_TRACE(c.name);
        flowtest::FakeAdsPacing ads;
        world.SetService<quibblo::FullScreenAdsPacing>(&ads);
        prefs.SetInt("MixMusicCount", c.stored);
        Load();
        Click("Stage1Button");
        Run(0.5f);
        PlayAMix();
        PlayAMix();
        EXPECT_EQ(prefs.GetInt("MixMusicCount", 0), INT_MAX);
        EXPECT_TRUE(Shown("ReviewPanel"));
        world.UnloadScene();
        world.Tick(DT);
        // The fake lives in this pass of the loop, so the world has to let go of it before the
        // pass ends, and after the scene that uses it has gone.
        world.SetService<quibblo::FullScreenAdsPacing>(nullptr);
    }
}

// --- progress saved when it changes -------------------------------------------------------------------

// The tenth counted mix and the answer each reach the preference file the moment they change, so that a
// game killed by the system keeps them; an answer that comes within 0.15 s of the count's save waits for its
// turn, as a dragged level does, and is saved then, once.
TEST_F(GameManagerTest, TheCountAndTheAnswerAreSavedTheMomentTheyChangeAtMostEveryFifteenHundredths) {
    struct Case {
        const char* name;
        float answerAfter;    // seconds from the end of the mix to the answer
        int savedWithAnswer;  // saves made by the answer's click itself
    };
    // An answer after 1.0 s finds the 0.15 s over and is saved by its own click, so the saves go
    // from before + 1 to before + 2 at once. An answer in the same tick has to wait: still before
    // + 1 after the click and at 0.1 s, then before + 2 at 0.2 s.
    const Case cases[] = {{"answered a second later", 1.0f, 1}, {"answered in the same tick", 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flowtest::FakeAdsPacing ads;
        world.SetService<quibblo::FullScreenAdsPacing>(&ads);
        prefs.SetInt("MixMusicCount", 9);
        // The answer of the first pass leaves 1 here, and a stored answer keeps the prompt away,
        // so the second pass would fail without this reset.
        prefs.SetInt("REVIEW", 0);
        Load();
        Click("Stage1Button");
        Run(0.5f);
        Drop(1, 2);
        Run(0.1f);
        const int before = prefs.SaveCount();
        CurrentStage()->StopAllLoops();
        EXPECT_EQ(prefs.GetInt("MixMusicCount", 0), 10);
        EXPECT_EQ(prefs.SaveCount(), before + 1) << "the count is saved at once";
        ASSERT_TRUE(Shown("ReviewPanel"));
        Run(c.answerAfter);
        Click("DislikeButton");
        EXPECT_EQ(prefs.SaveCount(), before + 1 + c.savedWithAnswer);
        Run(0.1f);
        EXPECT_EQ(prefs.SaveCount(), before + 1 + c.savedWithAnswer);
        Run(0.1f);
        EXPECT_EQ(prefs.SaveCount(), before + 2) << "the answer is saved within 0.15 s, once";
        Run(1.0f);
        EXPECT_EQ(prefs.SaveCount(), before + 2);
        world.UnloadScene();
        world.Tick(DT);
        world.SetService<quibblo::FullScreenAdsPacing>(nullptr);
    }
}

// An answer still waiting for its turn when the game manager goes (the game quits) is saved as it goes.
TEST_F(GameManagerTest, AnAnswerWaitingForItsTurnIsSavedWhenTheGameManagerGoes) {
    flowtest::FakeAdsPacing ads;
    world.SetService<quibblo::FullScreenAdsPacing>(&ads);
    prefs.SetInt("MixMusicCount", 9);
    Load();
    Click("Stage1Button");
    Run(0.5f);
    Drop(1, 2);
    Run(0.1f);
    CurrentStage()->StopAllLoops();
    Click("LikeButton");
    // Taken after the click, which falls in the same tick as the save of the count, so the answer
    // is still waiting. The one further save must then come from the teardown.
    const int saves = prefs.SaveCount();
    world.UnloadScene();
    world.Tick(DT);
    EXPECT_EQ(prefs.SaveCount(), saves + 1);
    world.SetService<quibblo::FullScreenAdsPacing>(nullptr);
}

// --- the review prompt and the review flow --------------------------------------------------------------

struct AnswerCase {
    const char* name;
    std::optional<StandInInAppReview::Mode> service;  // none: the desktop's own
    const char* button;
    bool allowInAppReview;
    // The full list of addresses opened; empty means that no page may open.
    Lines opened;
    // Counts launches tried, so one that fails still counts as 1.
    int launches;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of AnswerCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface is used because FlowFixture already brings the gtest base class.
// TestWithParam would add a second one.
class ReviewAnswerTest : public flowtest::FlowFixture, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ReviewAnswerTest, TheAnswerIsStoredForGoodAndLikedLaunchesTheReviewOrOpensTheStorePage) {
    const AnswerCase& c = GetParam();
    prefs.SetInt("MixMusicCount", 10);
    flowtest::FlowOptions o;
    o.reviews = c.service;
    if (!c.allowInAppReview)
        o.gameManagerFields = R"(, "allowInAppReview": false)";
    Load(o);
    Click("Stage1Button");
    Run(0.5f);  // the stage's review request has been answered
    PlayAMix();
    ASSERT_TRUE(Shown("ReviewPanel"));
    Click(c.button);
    EXPECT_FALSE(Shown("ReviewPanel"));
    EXPECT_EQ(prefs.GetInt("REVIEW", 0), 1);
    // Gives the launch time to end, since the store page opens after a launch only once that
    // launch has failed.
    Run(1.0f);
    EXPECT_EQ(urls.Urls(), c.opened);
    // The cast gives null when the case runs with the desktop's own service, and such a case must
    // expect 0 launches.
    auto* standIn = dynamic_cast<StandInInAppReview*>(reviews.get());
    EXPECT_EQ(standIn ? standIn->Launches() : 0, c.launches);
    if (std::string(c.button) == "LikeButton" && c.allowInAppReview) {
        EXPECT_FALSE(gameManager->PlayReviewInfo()) << "a launch uses the info up";
    }
    // The stored count is still 10, so this mix would be due again. Only the stored answer holds
    // the prompt back.
    PlayAMix();
    EXPECT_FALSE(Shown("ReviewPanel")) << "the prompt never returns";
}

const Lines STORE = {"market://details?id=com.Tessarine.Quibblo"};
// The store page stands in when a liked game cannot show the review: the launch fails (1 launch)
// or there is no info to launch with (0). With the review switched off nothing opens at all. The
// case names become test names, so they must be unique and hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ReviewAnswerTest,
    ::testing::Values(
        AnswerCase{"LikedAndTheReviewShows", StandInInAppReview::Mode::OK, "LikeButton", true, {}, 1},
        AnswerCase{"LikedButTheLaunchFails", StandInInAppReview::Mode::LAUNCH_FAILS, "LikeButton", true,
                   STORE, 1},
        AnswerCase{"LikedWithoutAnInfoBecauseTheRequestFailed", StandInInAppReview::Mode::REQUEST_FAILS,
                   "LikeButton", true, STORE, 0},
        AnswerCase{"LikedOnADesktopWithoutReviews", std::nullopt, "LikeButton", true, STORE, 0},
        AnswerCase{"LikedWithTheReviewSwitchedOff", StandInInAppReview::Mode::OK, "LikeButton", false, {}, 0},
        AnswerCase{"Disliked", StandInInAppReview::Mode::OK, "DislikeButton", true, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, ClosingThePromptStoresNothingAndItReturnsAtTheNextCountedMix) {
    prefs.SetInt("MixMusicCount", 10);
    Load();
    Click("Stage1Button");
    Run(0.5f);
    PlayAMix();
    ASSERT_TRUE(Shown("ReviewPanel"));
    Click("CloseButton");
    EXPECT_FALSE(Shown("ReviewPanel"));
    // The default of -1 shows that the key was not written at all. Closing is no answer, so the
    // next mix, with the count still at 10, brings the prompt back.
    EXPECT_EQ(prefs.GetInt("REVIEW", -1), -1);
    PlayAMix();
    EXPECT_TRUE(Shown("ReviewPanel"));
}

TEST_F(GameManagerTest, EveryStageAsksForAFreshReviewInfoAndAFailedRequestKeepsNone) {
    Load();
    Click("Stage1Button");
    EXPECT_FALSE(gameManager->PlayReviewInfo());
    Run(0.1f);
    ASSERT_TRUE(gameManager->PlayReviewInfo());
    // Copied out, because the next stage replaces the info. A different number afterwards proves
    // that a new request was made and the old info was not kept.
    const std::uint64_t first = gameManager->PlayReviewInfo()->flow;
    Click("ExitButton");
    Click("Stage4Button");
    Run(0.1f);
    ASSERT_TRUE(gameManager->PlayReviewInfo());
    EXPECT_NE(gameManager->PlayReviewInfo()->flow, first);
    EXPECT_EQ(Count("GameManager => RequestInAppReview()"), 2u);
}

TEST_F(GameManagerTest, AReviewServiceThatNeverAnswersHoldsNothingUp) {
    for (bool answerRequests : {false, true}) {
        SCOPED_TRACE(answerRequests ? "a launch that never ends" : "a request that never ends");
        flowtest::SilentReviews silent;
        silent.answerRequests = answerRequests;
        world.SetService<InAppReviewService>(&silent);
        flowtest::FlowOptions o;
        // Left empty so that the silent service set above is the one the game asks.
        o.reviews = std::nullopt;
        prefs.SetInt("MixMusicCount", 10);
        prefs.SetInt("REVIEW", 0);
        Load(o);
        Click("Stage1Button");
        Run(0.5f);
        EXPECT_EQ(silent.requests, 1);
        EXPECT_EQ(gameManager->PlayReviewInfo().has_value(), answerRequests);
        PlayAMix();  // the stage plays on
        // The list of opened pages runs on over both passes, so each pass measures its own growth:
        // 1 when the request gets no answer, 0 when the launch does not end.
        const std::size_t opened = urls.Urls().size();
        Click("LikeButton");
        Run(2.0f);
        EXPECT_EQ(prefs.GetInt("REVIEW", 0), 1);
        EXPECT_EQ(silent.launches, answerRequests ? 1 : 0);
        // Without an info the launch cannot be made: the store page at once. A launch under way opens
        // nothing until it ends.
        EXPECT_EQ(urls.Urls().size() - opened, answerRequests ? 0u : 1u);
        Click("ExitButton");
        Click("Stage2Button");
        Run(0.5f);
        EXPECT_EQ(CurrentMark(), "Two");
        world.UnloadScene();
        world.Tick(DT);
        world.SetService<InAppReviewService>(nullptr);
    }
}

// --- the back action and a second manager ------------------------------------------------------------

TEST_F(GameManagerTest, TheBackActionLeavesTheStageClosesThePromptAndOnTheMenuQuits) {
    prefs.SetInt("MixMusicCount", 10);
    Load();
    Click("Stage1Button");
    Run(0.5f);
    application.Back();
    EXPECT_TRUE(Shown("MainMenu")) << "on a stage: its exit button";
    EXPECT_FALSE(application.QuitRequested());
    Click("Stage1Button");
    Run(0.5f);
    PlayAMix();
    ASSERT_TRUE(Shown("ReviewPanel"));
    // Prompt and stage are both up here. One back action closes the prompt alone, and the check
    // below finds the stage still there.
    application.Back();
    EXPECT_FALSE(Shown("ReviewPanel")) << "the prompt closes, as by its close button";
    EXPECT_EQ(prefs.GetInt("REVIEW", -1), -1);
    EXPECT_TRUE(CurrentStage());
    ScreenBlocker::Instance->Show();
    application.Back();
    EXPECT_TRUE(CurrentStage()) << "ignored while the blocker covers the stage";
    ScreenBlocker::Instance->Hide();
    Run(0.5f);
    application.Back();
    Run(0.5f);
    EXPECT_FALSE(application.QuitRequested());
    application.Back();
    EXPECT_TRUE(Shown("QuitPanel")) << "on the menu: the quit question";
    EXPECT_FALSE(application.QuitRequested());
}

// "Leave Quibblo?": Escape again and Stay keep the player on the menu; only Leave quits.
TEST_F(GameManagerTest, TheBackActionOnTheMenuAsksBeforeQuitting) {
    Load();
    application.Back();
    ASSERT_TRUE(Shown("QuitPanel"));
    EXPECT_TRUE(log.Contains("QuitPanel => Leave Quibblo?"));
    application.Back();
    EXPECT_FALSE(Shown("QuitPanel")) << "Escape again is Stay";
    EXPECT_TRUE(Shown("MainMenu"));
    application.Back();
    ASSERT_TRUE(Shown("QuitPanel"));
    Click("StayButton");
    EXPECT_FALSE(Shown("QuitPanel"));
    EXPECT_FALSE(application.QuitRequested());
    // The panel opens afresh after Stay, so an earlier refusal does not change what a later Leave
    // does.
    application.Back();
    Click("LeaveButton");
    EXPECT_TRUE(application.QuitRequested());
}

TEST_F(GameManagerTest, WithoutAQuitPanelTheBackActionOnTheMenuQuitsAtOnce) {
    flowtest::FlowOptions options;
    options.gameManagerFields = R"(, "quitPanel": null)";
    Load(options);
    application.Back();
    EXPECT_TRUE(application.QuitRequested());
}

TEST_F(GameManagerTest, ASecondGameManagerInTheSceneGoesWithoutShowingTheMenuAgain) {
    int shows = 0;
    flowtest::FlowOptions o;
    o.secondGameManager = true;
    // The listener has to be in place before the first frame, or the first manager's own showing
    // of the menu would be missed and the count would be 0, not 1.
    o.beforeFirstFrame = [&] {
        auto* menu = world.GetRoot(0)->Find("UI/MainMenu")->GetComponent<quibblo::MainMenuPanel>();
        menu->onPanelShown.Add(this, [&shows] { ++shows; });
    };
    Load(o);
    Run(0.1f);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(world.FindActiveByName("SecondGameManager"), nullptr);
    EXPECT_EQ(gameManager->GetGameObject().GetName(), "GameManager");
    // The second manager must not take the service registration over, nor clear it as it goes. The
    // cast gives the pointer as the base type under which the service is registered.
    EXPECT_EQ(world.GetService<quibblo::StageServices>(), static_cast<quibblo::StageServices*>(gameManager));
}

}  // namespace
