// A replay played from "My mixes", as a player meets it: a touch of the stage says that it is a replay,
// "Play your own" gives the stage to the player there and then, and leaving the replay comes back to the
// list it was played from.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/GameRun.h"

namespace {

class ReplayRoad : public ::testing::Test {
protected:
    ReplayRoad() {
        game.StoreReturningPlayer();
        // A mix to play: two performers, kept.
        EXPECT_EQ(game.Play("wait 0.4\ntap RecordButton\ndrag \"LoopIcon 1\" \"IdleGuy 1\" 0.2\n"
                            "drag \"LoopIcon 11\" \"IdleGuy 2\" 0.2\nwait 6\ntap RecordButton\n",
                            "--stage 1 --seconds 8"),
                  0)
            << game.Output();
    }
    /// The log lines after the first one that starts with `after`, that start with `start`.
    std::vector<std::string> LinesAfter(const std::string& after, const std::string& start) const {
        const std::vector<std::string> log = game.Log();
        auto from = std::find_if(log.begin(), log.end(),
                                 [&](const std::string& l) { return l.rfind(after, 0) == 0; });
        std::vector<std::string> out;
        for (auto it = from; it != log.end(); ++it)
            if (it->rfind(start, 0) == 0)
                out.push_back(*it);
        return out;
    }

    platform::test::GameRun game{"replayroad"};
    static constexpr const char* FROM_THE_LIST =
        "wait 1\ntap MixesButton\nwait 0.5\ntap PlayButton\nwait 1.5\n";
};

TEST_F(ReplayRoad, ADragDuringTheReplaySaysItIsOneAndMovesNothing) {
    ASSERT_EQ(game.Play(std::string(FROM_THE_LIST) + "drag \"LoopIcon 2\" \"IdleGuy 3\" 0.3\nwait 0.5\n",
                        "--seconds 4"),
              0)
        << game.Output();
    EXPECT_EQ(LinesAfter("[info] MixPlayer => playing", "[info] MixPlayer => this is a replay"),
              std::vector<std::string>{"[info] MixPlayer => this is a replay: press Play your own to mix"});
    EXPECT_TRUE(LinesAfter("[info] MixPlayer => playing", "[info] Drop Loop 2").empty()) << "nothing moved";
    // The notice is on the screen: a script's tap finds only what is shown.
    EXPECT_EQ(
        game.Play(std::string(FROM_THE_LIST) + "press 640 500\nrelease 640 500\nwait 0.2\ntap ReplayNotice\n",
                  "--seconds 4"),
        0)
        << game.Output();
    EXPECT_EQ(game.Play(std::string(FROM_THE_LIST) + "tap ReplayNotice\n", "--seconds 4"), 2)
        << "not before the stage is touched";
}

TEST_F(ReplayRoad, PlayYourOwnGivesTheStageToThePlayerThereAndThen) {
    ASSERT_EQ(game.Play(std::string(FROM_THE_LIST) + "tap PlayOwnButton\nwait 0.6\n"
                                                     "drag \"LoopIcon 2\" \"IdleGuy 3\" 0.2\nwait 0.5\n",
                        "--seconds 5"),
              0)
        << game.Output();
    const std::string own = "[info] MixPlayer => the replay ends here: the stage is the player's";
    EXPECT_EQ(LinesAfter(own, own).size(), 1u) << game.Output();
    EXPECT_EQ(LinesAfter(own, "[info] MixPlayer => the mix has played").size(), 1u);
    EXPECT_EQ(LinesAfter(own, "[info] Drop Loop 2 to  guy 3").size(), 1u) << "the player's own drop";
    EXPECT_TRUE(LinesAfter(own, "[info] MixPlayer => this is a replay").empty());
}

TEST_F(ReplayRoad, LeavingTheReplayComesBackToTheList) {
    // The list is up again: its row's play button can be pressed once more.
    ASSERT_EQ(game.Play(std::string(FROM_THE_LIST) + "tap LeaveButton\nwait 1\ntap PlayButton\nwait 1\n",
                        "--seconds 6"),
              0)
        << game.Output();
    EXPECT_EQ(LinesAfter("[info] MixPlayer => playing", "[info] MixPlayer => playing").size(), 2u)
        << game.Output();
}

}  // namespace
