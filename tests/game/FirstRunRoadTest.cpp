// The first-run guide as a new player meets it, the program run headless from a fresh data folder: nothing
// over the age gate; then each step in its own line as the player does what it shows, "TutorialDone"
// stored; no guide on the second start; the settings' Guide row brings it back on the next stage; the
// keys named for a keyboard player; nothing during a replay (until "Play your own") or the horror scare.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/GameRun.h"

namespace {

using platform::test::ExpectInOrder;
using platform::test::GameRun;
using Lines = std::vector<std::string>;

const Lines STEPS = {"[info] FirstRunGuide => step 1 of 4: drag a loop onto a character",
                     "[info] FirstRunGuide => step 2 of 4: tap the performer to send it away",
                     "[info] FirstRunGuide => step 3 of 4: drop one more loop and watch its wait ring",
                     "[info] FirstRunGuide => step 4 of 4: press the stop-all button",
                     "[info] FirstRunGuide => the guide is done: TutorialDone = 1"};

// Every step done as it is shown, on stage 1: a drop, a tap on the performer, two drops (the first starts
// the rhythm, the second waits for its ring), the wait, the stop-all.
constexpr const char* FIRST_STAGE = R"(drag "LoopIcon 5" "IdleGuy 4"
wait 2
tap "Beatboxer 4"
wait 2
drag "LoopIcon 12" "IdleGuy 2"
wait 1
drag "LoopIcon 16" "IdleGuy 6"
wait 10
tap StopAllLoopButton
wait 4
)";

Lines GuideLines(const Lines& log) {
    Lines out;
    std::copy_if(log.begin(), log.end(), std::back_inserter(out),
                 [](const std::string& l) { return l.find("FirstRunGuide =>") != std::string::npos; });
    return out;
}

bool Has(const Lines& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

class FirstRunRoadTest : public ::testing::Test {
protected:
    GameRun run{"first-run"};
};

TEST_F(FirstRunRoadTest, AFirstRunShowsEachStepOnceTheAgeIsGivenAndTheSecondStartShowsNone) {
    // The stage is made under the age gate: the guide waits for the answer.
    ASSERT_EQ(run.Play("wait 4\n", "--stage 1"), 0) << run.Output();
    EXPECT_TRUE(GuideLines(run.Log()).empty());
    EXPECT_EQ(run.StoredInts().count("TutorialDone"), 0u);

    ASSERT_EQ(
        run.Play(std::string("wait 1\ntap AcceptButton\nwait 1\ntap Stage1Button\nwait 2\n") + FIRST_STAGE),
        0)
        << run.Output();
    const Lines log = run.Log();
    ExpectInOrder(log, {STEPS[0], "[info] FirstRunGuide => says \"Drag a loop onto a friend!\"",
                        "[info] Drop Loop 5 to  guy 4", STEPS[1],
                        "[info] FirstRunGuide => says \"Tap a singer to send it away.\"", STEPS[2],
                        "[info] FirstRunGuide => says \"Drop one more loop. It waits for its turn!\"",
                        "[info] Drop Loop 16 to  guy 6",
                        "[info] FirstRunGuide => says \"It joins when the ring is full!\"", STEPS[3],
                        "[info] FirstRunGuide => says \"Press the big button to stop everyone.\"",
                        "[info] GameManager => StopAllLoops(2)", STEPS[4]});
    for (const std::string& step : STEPS)
        EXPECT_EQ(std::count(log.begin(), log.end(), step), 1) << step;
    EXPECT_EQ(run.StoredInts().at("TutorialDone"), 1);

    ASSERT_EQ(run.Play(std::string("wait 1\ntap Stage1Button\nwait 2\n") + FIRST_STAGE), 0) << run.Output();
    EXPECT_TRUE(GuideLines(run.Log()).empty()) << "the second start shows no guide";
    EXPECT_TRUE(Has(run.Log(), "[info] GameManager => StopAllLoops(2)")) << "and plays as before";
}

TEST_F(FirstRunRoadTest, TheSettingsGuideRowBringsItBackOnTheNextStage) {
    run.StoreInts({{"GDPR", 1}, {"PLAYER_YEAR_OLD", 30}, {"TutorialDone", 1}});
    ASSERT_EQ(run.Play("wait 1\ntap SettingsButton\nwait 1\ntap GuideButton\nwait 0.5\nkey Escape\nwait 1\n"
                       "tap Stage1Button\nwait 3\n"),
              0)
        << run.Output();
    EXPECT_EQ(GuideLines(run.Log()),
              (Lines{"[info] FirstRunGuide => shown again from the next stage: TutorialDone = 0", STEPS[0],
                     "[info] FirstRunGuide => says \"Drag a loop onto a friend!\""}));
    EXPECT_EQ(run.StoredInts().at("TutorialDone"), 0) << "stored the moment it was pressed";
}

TEST_F(FirstRunRoadTest, AKeyboardPlayerIsToldTheKeys) {
    run.StoreReturningPlayer();
    // One Tab: the focus ring shows, and the words name the keys.
    ASSERT_EQ(run.Play("wait 1\ntap Stage1Button\nwait 2\nkey Tab\nwait 0.5\n"), 0) << run.Output();
    const Lines log = run.Log();
    ExpectInOrder(log,
                  {"[info] FirstRunGuide => says \"Drag a loop onto a friend!\"",
                   "[info] FirstRunGuide => says \"Tab to a loop and press Enter. Pick a friend with the "
                   "arrows, then press Enter again!\""});
}

TEST_F(FirstRunRoadTest, NoGuideDuringAReplayUntilThePlayerTakesTheStage) {
    run.StoreReturningPlayer();
    const std::string mix = std::string(QUIBBLO_SOURCE_DIR) + "/tests/mix/version1-mix.json";
    ASSERT_EQ(run.Play("wait 30\n", "--replay " + mix), 0) << run.Output();
    EXPECT_TRUE(Has(run.Log(), "[info] Drop Loop 11 to  guy 2")) << "the mix played";
    EXPECT_TRUE(GuideLines(run.Log()).empty());
    EXPECT_EQ(run.StoredInts().count("TutorialDone"), 0u) << "still a first stage to come";

    ASSERT_EQ(run.Play("wait 4\ntap PlayOwnButton\nwait 2\n", "--replay " + mix), 0) << run.Output();
    ExpectInOrder(run.Log(),
                  {"[info] MixPlayer => the replay ends here: the stage is the player's", STEPS[0]});
}

TEST_F(FirstRunRoadTest, TheHorrorScareIsNotExplainedAndTheGuideComesBackAfterIt) {
    run.StoreReturningPlayer();
    ASSERT_EQ(run.Play("wait 1\ntap Stage1Button\nwait 2\ndrag \"LoopIcon 999\" \"IdleGuy 3\"\nwait 4\n"
                       "tap \"Beatboxer 3\"\nwait 4\n"),
              0)
        << run.Output();
    const Lines log = run.Log();
    const auto scare = std::find(log.begin(), log.end(), "[info] Stage => SpawnTheBeatboxerForHorrorMode()");
    const auto back = std::find_if(log.begin(), log.end(), [](const std::string& l) {
        return l.rfind("[info] GameManager => the horror performer has left", 0) == 0;
    });
    ASSERT_NE(scare, log.end());
    ASSERT_NE(back, log.end());
    EXPECT_TRUE(GuideLines(Lines(scare, back)).empty()) << "nothing during the scare";
    EXPECT_TRUE(Has(Lines(back, log.end()), "[info] FirstRunGuide => says \"Drag a loop onto a friend!\""))
        << "back on the stage, the first step again";
    EXPECT_EQ(std::count(log.begin(), log.end(), STEPS[0]), 1);
}

}  // namespace
