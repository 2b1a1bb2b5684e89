// The program from its start, headless, driven by scripts: the menu, a stage picked and played, the way
// back, the review prompt with each review stand-in, and the horror switch, checked through the log, the
// stored preferences and the audio trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/GameRun.h"

namespace {

using Lines = std::vector<std::string>;

class GameRoadTest : public ::testing::Test {
protected:
    void SetUp() override { Store(0); }

    /// Runs the game headless on a script; its log lines.
    Lines Play(const std::string& script, const std::string& options = "") {
        EXPECT_EQ(run.Play(script, "--seed 5 " + options), 0) << run.Output();
        return run.Log();
    }
    std::map<std::string, int> StoredInts() const { return run.StoredInts(); }
    /// A returning player who accepted the age gate on an earlier run, with that many mixes counted.
    void Store(int mixes) const {
        run.StoreInts({{"GDPR", 1}, {"PLAYER_YEAR_OLD", 30}, {"MixMusicCount", mixes}});
    }
    static std::size_t Count(const Lines& lines, const std::string& line) {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    platform::test::GameRun run{"road"};
};

const char* ROAD = R"(wait 1
tap Stage1Button
wait 1.5
drag "LoopIcon 1" "IdleGuy 2"
wait 0.5
drag "LoopIcon 6" "IdleGuy 5"
wait 2
tap StopAllLoopButton
wait 1.5
tap ExitButton
wait 1
tap Stage4Button
wait 1.5
quit
)";

TEST_F(GameRoadTest, FromTheMenuToAMixAndBackThenAnotherStage) {
    Lines log = Play(ROAD);
    platform::test::ExpectInOrder(log, {
                                           "[info] GameManager => RequestInAppReview()",
                                           "[info] Drop Loop 1 to  guy 2",
                                           "[info] Drop Loop 6 to  guy 5",
                                           "[info] GameManager => StopAllLoops(2)",
                                           "[info] GameManager => HandleAllLoopsStopedEvent",
                                           "[info] GameManager => StopAllLoops(0)",
                                           "[info] GameManager => RequestInAppReview()",
                                       });
    EXPECT_EQ(Count(log, "[info] GameManager => HandleAllLoopsStopedEvent"), 1u)
        << "leaving an empty stage is no mix";
    for (const std::string& line : log)
        EXPECT_EQ(line.rfind("[error]", 0), std::string::npos) << line;
    EXPECT_EQ(StoredInts()["MixMusicCount"], 1)
        << "no interstitial is due in the first three minutes: the mix counts";
}

// The review prompt in each mode of the review stand-in: its lines, and the keys stored for good.
struct ReviewRoad {
    const char* service;
    const char* answer;
    bool storePage;
};

TEST_F(GameRoadTest, TheReviewPromptWithEachReviewService) {
    const ReviewRoad roads[] = {
        {"none", "LikeButton", true},          {"ok", "LikeButton", false},
        {"request-fails", "LikeButton", true}, {"launch-fails", "LikeButton", true},
        {"ok", "DislikeButton", false},
    };
    for (const ReviewRoad& road : roads) {
        SCOPED_TRACE(std::string(road.service) + " " + road.answer);
        Store(10);
        Lines log = Play(std::string(R"(wait 1
tap Stage1Button
wait 1
drag "LoopIcon 1" "IdleGuy 3"
wait 1
tap StopAllLoopButton
wait 1
tap )") + road.answer + R"(
wait 1.5
drag "LoopIcon 2" "IdleGuy 4"
wait 1
tap StopAllLoopButton
wait 1
quit
)",
                         std::string("--review-service ") + road.service);
        EXPECT_EQ(Count(log, "[info] GameManger => Show Review Panel"), 1u) << "once answered, never again";
        const bool liked = std::string(road.answer) == "LikeButton";
        EXPECT_EQ(Count(log, "[info] GameManager => LaunchTheInAppReview()"), liked ? 1u : 0u);
        EXPECT_EQ(Count(log, "[info] Open URL: market://details?id=com.Tessarine.Quibblo"),
                  road.storePage ? 1u : 0u);
        auto stored = StoredInts();
        EXPECT_EQ(stored["REVIEW"], 1);
        EXPECT_EQ(stored["MixMusicCount"], 12) << "no interstitial is due yet: both mixes count";
    }
}

// The horror icon dropped on character 5 of stage 1 while two performers sing: they stop, the horror
// stage stands a fifth of a second later and its horror performer sings on the rhythm clock.
TEST_F(GameRoadTest, TheHorrorIconTakesStageOneToTheHorrorStageInTime) {
    Lines log = Play(R"(wait 1
tap Stage1Button
wait 1.5
drag "LoopIcon 1" "IdleGuy 2"
wait 0.5
drag "LoopIcon 11" "IdleGuy 6"
wait 2
drag "LoopIcon 999" "IdleGuy 5"
wait 13
quit
)");
    platform::test::ExpectInOrder(log, {
                                           "[info] Drop Loop 999 to  guy 5",
                                           "[info] ChangeStage(2) with selected Idle GUY 5",
                                           "[info] GameManager => StopAllLoops(2)",
                                           "[info] GameManager => HandleAllLoopsStopedEvent",
                                           "[info] GameManager => RequestInAppReview()",
                                           "[info] Stage => SpawnTheBeatboxerForHorrorMode()",
                                           "[info] GameManager => HandleBeatboxerReadyToPerform()",
                                       });
    // The horror performer's loops start on the loop boundaries of stage 2's clock: 80 beats a minute,
    // 16 beats a loop, 12 s or 576000 samples at 48 kHz.
    std::vector<long long> starts;
    for (const platform::test::AudioTraceLine& t : run.AudioTrace())
        if (t.what == "start" && t.clip.rfind("p20_loop", 0) == 0)
            starts.push_back(t.sample);
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(starts[1] - starts[0], 576000);
}

}  // namespace
