// The mix count and the review's answer through a kill, as a phone's system kills a game in the
// background: the program, headless, is killed (SIGKILL, no quit, no last save) right after the tenth
// counted mix and, on the next start, right after the answer; each next start has what came before.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/Files.h"
#include "support/GameRun.h"

namespace {

using Lines = std::vector<std::string>;

const std::string PROMPT = "[info] GameManger => Show Review Panel";

// Stage 1, one performer, the stop-all button: one end of a mix, at about 4.5 s.
const std::string MIX = R"(wait 1
tap Stage1Button
wait 1.5
drag "LoopIcon 1" "IdleGuy 3"
wait 1
tap StopAllLoopButton
wait 1
)";
// Far longer than a test waits: the run is killed long before it would quit and save on its own.
const std::string THEN_NOTHING = "wait 86000\n";

// Whether the process is there and not a zombie (a run that ended on its own, not reaped yet).
bool Running(int pid) {
    if (::kill(pid, 0) != 0)
        return false;
    const std::vector<std::string> stat = platform::test::ReadLines("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.empty() ? std::string::npos : stat[0].rfind(')');
    return close != std::string::npos && close + 2 < stat[0].size() && stat[0][close + 2] != 'Z';
}

class ProgressThroughAKillTest : public ::testing::Test {
protected:
    int StoredInt(const std::string& key) const {
        const auto ints = run.StoredInts();
        return ints.count(key) ? ints.at(key) : -1;
    }
    /// Starts the game on `script` in the background, waits (at most 15 s) until the preference file holds
    /// `value` under `key` and the log has the review prompt's line, and kills it. False when the game was
    /// not running any more to be killed (it would have quit and saved on its own).
    bool PlayAndKillOnceStored(const std::string& script, const std::string& key, int value) const {
        const std::filesystem::path pidFile = run.Folder() / "pid";
        const std::string command =
            run.Command(run.ScriptedArguments(script, "--seed 5")) + " & echo $! > " + pidFile.string();
        if (std::system(command.c_str()) != 0)
            return false;
        // The prompt follows the count by a tick or more: a slow build (the sanitizers') is killed only
        // once it is up, so that the log shows it.
        for (int i = 0; i < 1500 && (StoredInt(key) != value || Count(run.Log(), PROMPT) == 0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int pid = std::stoi(platform::test::ReadLines(pidFile).at(0));
        const bool killed = Running(pid) && ::kill(pid, SIGKILL) == 0;
        // Gone for good before the next start reads the file.
        for (int i = 0; i < 500 && Running(pid); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return killed;
    }
    static std::size_t Count(const Lines& lines, const std::string& line) {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    platform::test::GameRun run{"progress"};
};

TEST_F(ProgressThroughAKillTest, TheTenthMixAndTheAnswerAreKeptWhenTheGameIsKilledRightAfterEach) {
    run.StoreInts({{"GDPR", 1}, {"PLAYER_YEAR_OLD", 30}, {"MixMusicCount", 9}});

    // The tenth counted mix brings the prompt; the game is killed with the prompt up, unanswered.
    ASSERT_TRUE(PlayAndKillOnceStored(MIX + THEN_NOTHING, "MixMusicCount", 10)) << run.Output();
    EXPECT_EQ(Count(run.Log(), PROMPT), 1u);
    EXPECT_EQ(StoredInt("MixMusicCount"), 10) << "the tenth mix is kept";
    EXPECT_EQ(StoredInt("REVIEW"), -1);

    // The next start: the eleventh mix brings the prompt again (it was not answered); the answer, and
    // the game killed right after it.
    ASSERT_TRUE(PlayAndKillOnceStored(MIX + "tap DislikeButton\n" + THEN_NOTHING, "REVIEW", 1))
        << run.Output();
    EXPECT_EQ(Count(run.Log(), PROMPT), 1u);
    EXPECT_EQ(StoredInt("REVIEW"), 1) << "the answer is kept";
    EXPECT_EQ(StoredInt("MixMusicCount"), 11);

    // The next start after that: a mix counts on, and the prompt never comes back.
    ASSERT_EQ(run.Play(MIX + "quit\n", "--seed 5"), 0) << run.Output();
    EXPECT_EQ(Count(run.Log(), PROMPT), 0u);
    EXPECT_EQ(StoredInt("MixMusicCount"), 12);
    EXPECT_EQ(StoredInt("REVIEW"), 1);
}

}  // namespace
