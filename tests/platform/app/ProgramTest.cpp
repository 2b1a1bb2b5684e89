// The program as a player or a script runs it: options, exit statuses, the log file, quitting.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string output;  // standard output and standard error
};

Result RunGame(const std::string& args) {
    std::string command =
        std::string("SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy ") + QUIBBLO_BINARY + " " + args + " 2>&1";
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return r;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        r.output.append(buffer, n);
    int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quibblo-program-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        std::ofstream(p) << text;
        return p;
    }
    std::string Headless(const std::string& more) {
        return "--headless --data " + (dir / "data").string() + " " + more;
    }
    fs::path dir;
};

TEST_F(ProgramTest, VersionAndHelp) {
    Result v = RunGame("--version");
    EXPECT_EQ(v.status, 0);
    EXPECT_NE(v.output.find("quibblo"), std::string::npos);
    Result h = RunGame("--help");
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.output.find("--headless"), std::string::npos);
    EXPECT_NE(h.output.find("--script"), std::string::npos);
}

TEST_F(ProgramTest, ABadScriptStopsTheRunWithStatusTwoAndNamesTheLine) {
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"wait 0.1\njump 3\n", ":2: unknown command \"jump\""},
        {"wait 0.1\n\ntap \"Nobody Here\"\n", ":3: no active object named \"Nobody Here\""},
        {"frames x\n", ":1: expected a number of ticks, not \"x\""},
    };
    for (const Case& c : cases) {
        fs::path script = Write("bad.txt", c.script);
        Result r = RunGame(Headless("--script " + script.string()));
        EXPECT_EQ(r.status, 2) << c.script << r.output;
        EXPECT_NE(r.output.find(script.string() + c.expected), std::string::npos) << r.output;
    }
    Result missing = RunGame(Headless("--script " + (dir / "none.txt").string()));
    EXPECT_EQ(missing.status, 2);

    fs::path log = dir / "bad.log";
    fs::path script = Write("bad.txt", "jump\n");
    RunGame(Headless("--script " + script.string() + " --log " + log.string()));
    EXPECT_NE(ReadAll(log).find("[error] " + script.string() + ":1: unknown command \"jump\"\n"),
              std::string::npos)
        << ReadAll(log);
}

TEST_F(ProgramTest, AScriptedRunEndsWithItsScriptAndQuitsAsAPlayerWould) {
    fs::path script = Write("ok.txt", "# a short run\nwait 0.5\nframes 10\nquit\n");
    fs::path log = dir / "run.log";
    Result r = RunGame(Headless("--script " + script.string() + " --log " + log.string()));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(dir / "data" / "prefs.json")) << "the preferences are saved when the game quits";
    EXPECT_TRUE(fs::exists(log));
}

TEST_F(ProgramTest, RejectsBadOptions) {
    EXPECT_NE(RunGame("--headless --size 12by7").status, 0);
    EXPECT_NE(RunGame("--headless --dt -1").status, 0);
    EXPECT_NE(RunGame("--headless --audio-buffer 4096").status, 0);
    EXPECT_NE(RunGame("--no-such-option").status, 0);
}

TEST_F(ProgramTest, SecondsRunsThatLongInGameTime) {
    fs::path log = dir / "run.log";
    Result r = RunGame(Headless("--seconds 2 --dt 0.01 --log " + log.string()));
    EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
