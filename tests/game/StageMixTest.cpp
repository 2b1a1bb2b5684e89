// A whole mix played by a script on stage 1, headless, checked through the audio trace and the log:
// every performer starts on the boundaries of the one rhythm clock, alternating its two loops.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TraceLine {
    long long sample;
    std::string what, path, clip;
};

std::vector<TraceLine> ReadTrace(const fs::path& p) {
    std::vector<TraceLine> out;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        TraceLine t;
        std::string sample;
        std::getline(fields, sample, '\t');
        std::getline(fields, t.what, '\t');
        std::getline(fields, t.path, '\t');
        std::getline(fields, t.clip, '\t');
        t.sample = std::stoll(sample);
        out.push_back(t);
    }
    return out;
}

std::vector<std::string> ReadLines(const fs::path& p) {
    std::vector<std::string> out;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class StageMixTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quibblo-mix-" + std::to_string(::getpid()));
        fs::create_directories(dir / "data");
        // A returning player: the age gate was accepted on an earlier run.
        std::ofstream(dir / "data" / "prefs.json") << R"({"int": {"GDPR": 1, "PLAYER_YEAR_OLD": 30}})";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(StageMixTest, PerformersJoinOnTheLoopBoundariesAndAlternateTheirLoops) {
    // Stage 1: 100 beats a minute, 16 beats a loop: 9.6 s, 460800 samples at 48 kHz.
    const long long LOOP = 460800;
    fs::path script = dir / "mix.txt";
    std::ofstream(script) << "wait 1\n"
                             "drag \"LoopIcon 1\" \"IdleGuy 2\"\n"
                             "wait 1\n"
                             "drag \"LoopIcon 11\" \"IdleGuy 5\"\n"
                             "wait 28.8\n"  // three loops
                             "swipe \"Beatboxer 2\" 0 -150\n"
                             "wait 1\n"
                             "tap StopAllLoopButton\n"
                             "wait 2\n"
                             "quit\n";
    fs::path trace = dir / "trace.tsv", log = dir / "log.txt";
    std::string command = std::string(QUIBBLO_BINARY) + " --headless --seed 1 --stage 1 --data " +
                          (dir / "data").string() + " --script " + script.string() + " --audio-trace " +
                          trace.string() + " --log " + log.string() + " > " + (dir / "out.txt").string() +
                          " 2>&1";
    int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;

    std::map<std::string, std::vector<TraceLine>> starts;
    for (const TraceLine& t : ReadTrace(trace))
        if (t.what == "start")
            starts[t.path.substr(t.path.rfind('/') + 1)].push_back(t);
    const auto& first = starts["Beatboxer 2"];
    const auto& second = starts["Beatboxer 5"];
    ASSERT_GE(first.size(), 4u);
    ASSERT_GE(second.size(), 3u);

    EXPECT_EQ(second[0].sample, first[1].sample)
        << "the second performer waits for the first one's next loop";
    for (std::size_t i = 1; i < first.size(); ++i)
        EXPECT_EQ(first[i].sample - first[i - 1].sample, LOOP) << "loop " << i;
    for (std::size_t i = 1; i < second.size(); ++i)
        EXPECT_EQ(second[i].sample - second[i - 1].sample, LOOP) << "loop " << i;
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].clip, i % 2 == 0 ? "p01_loop1" : "p01_loop2");
    for (std::size_t i = 0; i < second.size(); ++i)
        EXPECT_EQ(second[i].clip, i % 2 == 0 ? "p11_loop1" : "p11_loop2");

    // The log tells the same story, in order.
    const std::vector<std::string> expected = {
        "[info] GameManager => HandlePointerEnter_IdleGuy 2",
        "[info] Stage => HandleEndDrag_LoopIcon()",
        "[info] Drop Loop 1 to  guy 2",
        "[info] LoopIcon 1  =>  Disable()",
        "[info] GameManager => HandleBeatboxerReadyToPerform()",
        "[info] GameManager => HandlePointerEnter_IdleGuy 5",
        "[info] Drop Loop 11 to  guy 5",
        "[info] GameManager => HandleBeatboxerReadyToPerform()",
        "[info] Swipe down",
        "[info] Beatboxer() =>  StopPerforming()",
        "[info] Beatboxer() =>  StopPerforming() =>     Destroy(this.gameObject, 1f);",
        "[info] LoopIcon 1  =>  Enable()",
        "[info] RiseUp()2",
        "[info] GameManager => StopAllLoops(1)",
        "[info] GameManager => StopAllLoops 0",
        "[info] Beatboxer() =>  StopPerforming()",
        "[info] LoopIcon 11  =>  Enable()",
        "[info] RiseUp()5",
    };
    std::vector<std::string> lines = ReadLines(log);
    std::size_t at = 0;
    for (const std::string& line : lines)
        if (at < expected.size() && line == expected[at])
            ++at;
    EXPECT_EQ(at, expected.size()) << "missing, in order: " << (at < expected.size() ? expected[at] : "");
}

}  // namespace
