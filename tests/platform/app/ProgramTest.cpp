// The program as a player or a script runs it: options, exit statuses, the log file, quitting.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Files.h"
#include "support/GameRun.h"

namespace {

namespace fs = std::filesystem;

using platform::test::CountOf;
using platform::test::GameRun;

struct Result {
    int status = -1;
    std::string output;  // standard output and standard error
};

class ProgramTest : public ::testing::Test {
protected:
    /// Runs the game on its data folder; `environment` comes before it on the shell's command line.
    Result RunGame(const std::string& args, const std::string& environment = GameRun::NO_DEVICES) {
        const int status = run.Run(args, environment);
        return {status, run.Output()};
    }
    fs::path Write(const std::string& name, const std::string& text) {
        return run.Folder().Write(name, text);
    }
    std::string Headless(const std::string& more) { return "--headless " + more; }

    GameRun run{"program"};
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

// The options a text names: every "--name" in it, a name being lower-case letters and dashes.
std::set<std::string> OptionsIn(const std::string& text) {
    auto inName = [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; };
    std::set<std::string> names;
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
        std::size_t end = at + 2;
        while (end < text.size() && inName(text[end]))
            ++end;
        if (end > at + 2 && text[at + 2] != '-')
            names.insert(text.substr(at, end - at));
    }
    return names;
}

TEST_F(ProgramTest, TheReadmeListsTheOptionsTheHelpPrints) {
    const std::set<std::string> help = OptionsIn(RunGame("--help").output);
    const std::string readme = platform::test::ReadFile(fs::path(QUIBBLO_SOURCE_DIR) / "README.md");
    const std::size_t from = readme.find("quibblo [options]\n");
    ASSERT_NE(from, std::string::npos) << "the README's list of options";
    const std::set<std::string> listed = OptionsIn(readme.substr(from, readme.find("```", from) - from));
    EXPECT_GT(help.size(), 10u);
    for (const std::string& name : help)
        EXPECT_TRUE(listed.count(name)) << name << " is missing from the README's list of options";
    for (const std::string& name : listed)
        EXPECT_TRUE(help.count(name))
            << name << " is in the README's list, but the program has no such option";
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
    Result missing = RunGame(Headless("--script " + (run.Folder() / "none.txt").string()));
    EXPECT_EQ(missing.status, 2);

    fs::path log = run.Folder() / "bad.log";
    fs::path script = Write("bad.txt", "jump\n");
    RunGame(Headless("--script " + script.string() + " --log " + log.string()));
    EXPECT_NE(
        platform::test::ReadFile(log).find("[error] " + script.string() + ":1: unknown command \"jump\"\n"),
        std::string::npos)
        << platform::test::ReadFile(log);
}

TEST_F(ProgramTest, AScriptedRunEndsWithItsScriptAndQuitsAsAPlayerWould) {
    fs::path script = Write("ok.txt", "# a short run\nwait 0.5\nframes 10\nquit\n");
    fs::path log = run.Folder() / "run.log";
    Result r = RunGame(Headless("--script " + script.string() + " --log " + log.string()));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(run.Folder() / "data" / "prefs.json"))
        << "the preferences are saved when the game quits";
    EXPECT_TRUE(fs::exists(log));
}

struct BadInputCase {
    const char* name;
    std::string args;    // after --headless --data DIR; "SCRIPT" stands for the script's path
    std::string script;  // written to the script file when not empty
    int status;
    std::string message;  // expected in the output; "SCRIPT" stands for the script's path
};

void PrintTo(const BadInputCase& c, std::ostream* os) {
    *os << c.name;
}

class BadInput : public ProgramTest, public ::testing::WithParamInterface<BadInputCase> {};

const std::string A_DRAG = "wait 0.2\ndrag \"LoopIcon 1\" \"IdleGuy 1\"\nwait 0.5\n";

// Every number from outside is checked, with a message naming the option or the line; every output
// that cannot be written says so and fails the run.
INSTANTIATE_TEST_SUITE_P(
    OptionsScriptsAndOutputs, BadInput,
    ::testing::Values(
        BadInputCase{"StepNotANumber", "--dt nan", "", 1,
                     "--dt: expected seconds from 0.0001 to 0.25, not \"nan\""},
        BadInputCase{"StepTooLong", "--dt 1e9", "", 1,
                     "--dt: expected seconds from 0.0001 to 0.25, not \"1e9\""},
        BadInputCase{"StepNegative", "--dt -1", "", 1, "--dt: "},
        BadInputCase{"SecondsNotANumber", "--seconds nan", "", 1,
                     "--seconds: expected seconds from 0 to less than 86400, not \"nan\""},
        BadInputCase{"SecondsBeyondADay", "--seconds 1e300", "", 1, "--seconds: expected seconds"},
        BadInputCase{"ScreenshotAtNotANumber", "--screenshot-at nan x.png", "", 1,
                     "--screenshot-at: expected seconds from 0 to less than 86400, not \"nan\""},
        BadInputCase{"ScreenshotAtInfinity", "--screenshot-at inf x.png", "", 1, "--screenshot-at: expected"},
        BadInputCase{"SizeNotWxH", "--size 12by7", "", 1, "--size: expected WxH"},
        BadInputCase{"SizeWithAThirdSide", "--size 1280x720x3", "", 1, "--size: expected WxH"},
        BadInputCase{"SizeTooLarge", "--size 99999x720", "", 1,
                     "--size: expected WxH from 1x1 to 16384x16384"},
        BadInputCase{"AudioBufferTooLarge", "--audio-buffer 4096", "", 1, "--audio-buffer"},
        BadInputCase{"UnknownOption", "--no-such-option", "", 1, "--no-such-option"},
        BadInputCase{"LongDemoName", "--demo " + std::string(5000, 'd'), "", 1,
                     "no demo named \"" + std::string(60, 'd') + "...\""},
        BadInputCase{"ScriptWaitsBeyondADay", "--script SCRIPT", "wait 0.1\nwait 1e300\n", 2,
                     "SCRIPT:2: expected less than a day (86400 seconds), not \"1e300\""},
        BadInputCase{"ScriptDragsBeyondADay", "--script SCRIPT", "drag A B 1e300\n", 2,
                     "SCRIPT:1: expected less than a day (86400 seconds), not \"1e300\""},
        BadInputCase{"ScriptWithALongName", "--script SCRIPT", "tap \"" + std::string(4000, 'n') + "\"\n", 2,
                     "SCRIPT:1: no active object named \"" + std::string(60, 'n') + "...\""},
        BadInputCase{"ScriptWithAHugeLine", "--script SCRIPT", "tap \"" + std::string(1000000, 'n') + "\"\n",
                     2, "SCRIPT:1: the line is longer than 4096 characters"},
        BadInputCase{"ScreenshotToAFullDisk", "--script SCRIPT", "wait 0.1\nscreenshot /dev/full\nwait 0.1\n",
                     3, "[error] Screenshot: cannot write \"/dev/full\": No space left on device"},
        BadInputCase{"TimedScreenshotToAFullDisk", "--seconds 0.2 --screenshot-at 0.1 /dev/full", "", 3,
                     "[error] Screenshot: cannot write \"/dev/full\""},
        BadInputCase{"ScreenshotAfterTheEnd", "--seconds 0.2 --screenshot-at 5 later.png", "", 3,
                     "[error] --screenshot-at: the run ended at 0.200 s of game time, before the screenshot"},
        BadInputCase{"LogToAFullDisk", "--stage 1 --script SCRIPT --log /dev/full", A_DRAG, 3,
                     "[error] Cannot write the log file /dev/full: No space left on device"},
        BadInputCase{
            "AudioTraceToAFullDisk", "--stage 1 --script SCRIPT --audio-trace /dev/full", A_DRAG, 3,
            "[error] AudioEngine => cannot write the audio trace \"/dev/full\": No space left on device"},
        BadInputCase{"RecordingToAFullDisk", "--seconds 0.2 --record /dev/full", "", 3,
                     "[error] AudioEngine => cannot record to \"/dev/full\""},
        BadInputCase{"RecordingToNoFolder", "--seconds 0.2 --record /no/such/folder/mix.wav", "", 3,
                     "[error] AudioEngine => cannot record to \"/no/such/folder/mix.wav\""}),
    [](const auto& info) { return std::string(info.param.name); });

std::string WithScript(std::string text, const fs::path& script) {
    for (std::size_t at; (at = text.find("SCRIPT")) != std::string::npos;)
        text.replace(at, 6, script.string());
    return text;
}

TEST_P(BadInput, StopsOrFailsTheRunWithAMessageThatSaysWhy) {
    const BadInputCase& c = GetParam();
    fs::path script = run.Folder() / "script.txt";
    if (!c.script.empty()) {
        Write("script.txt", c.script);
        // A script that plays: a returning player, past the first start's age gate.
        Write("data/prefs.json", R"({"int": {"GDPR": 1}})");
    }
    Result r = RunGame(Headless(WithScript(c.args, script)));
    EXPECT_EQ(r.status, c.status) << r.output.substr(0, 2000);
    const std::string message = WithScript(c.message, script);
    EXPECT_NE(r.output.find(message), std::string::npos) << r.output.substr(0, 2000);
    // Said once, and in short: nothing from outside is echoed whole.
    EXPECT_EQ(r.output.find(message, r.output.find(message) + 1), std::string::npos)
        << r.output.substr(0, 2000);
    EXPECT_LT(r.output.size(), 2000u) << r.output.substr(0, 2000);
}

TEST_F(ProgramTest, WithoutADisplayTheWindowSaysToRunHeadless) {
    // The video drivers SDL tries keep a little memory to the end, in modules they unload, which a
    // sanitizer build would report as leaks of ours (as in the window test).
    Result r = RunGame("--seconds 0.2",
                       "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 "
                       "SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("[error] GameWindow: cannot open the window, there is no display"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("run with --headless, or set DISPLAY"), std::string::npos) << r.output;

    // Asked for by name, the off-screen driver is the caller's choice.
    Result offscreen =
        RunGame("--seconds 0.2",
                "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 "
                "SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(offscreen.status, 0) << offscreen.output;
}

TEST_F(ProgramTest, MissingFontsAreNamedOnceAtStart) {
    // The game's assets without their fonts.
    fs::path assets = run.Folder() / "assets";
    fs::create_directories(assets);
    for (const auto& entry : fs::directory_iterator(fs::path(QUIBBLO_BUILD_DIR) / "assets"))
        if (entry.path().filename() != "fonts")
            fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
    const std::string font = (assets / "fonts" / "DejaVuSans.ttf").string();
    // Said at start even when nothing is drawn; drawing texts later does not say it again. A file that
    // is there but no font is said the same way.
    struct FontCase {
        bool junkFile;  // a file that is no font, where there was none
        bool draw;      // a screenshot, so that the texts are drawn
        const char* why;
    };
    for (const FontCase c : {FontCase{false, false, "cannot read"}, FontCase{false, true, "cannot read"},
                             FontCase{true, false, "cannot open"}, FontCase{true, true, "cannot open"}}) {
        if (c.junkFile)
            platform::test::WriteFile(font, "not a font");
        const std::string draw = c.draw ? " --screenshot-at 0.2 " + (run.Folder() / "shot.png").string() : "";
        Result r = RunGame(Headless("--demo ui --seconds 0.4 --assets " + assets.string() + draw));
        EXPECT_EQ(r.status, 0) << r.output;
        const std::string error = std::string("[error] Font: ") + c.why + " \"" + font + "\"";
        EXPECT_NE(r.output.find(error), std::string::npos) << r.output;
        EXPECT_EQ(CountOf(r.output, "[error]"), 1u) << r.output;
    }

    // The game's menu names the bold font in many labels: each font file is still named once, and the
    // first label that asks for it once.
    fs::remove_all(assets / "fonts");
    Result menu = RunGame(Headless("--seconds 0.4 --assets " + assets.string()));
    auto count = [&](const std::string& text) { return CountOf(menu.output, text); };
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        const std::string path = (assets / "fonts" / file).string();
        EXPECT_EQ(count("[error] Font: cannot read \"" + path + "\""), 1u) << file << "\n" << menu.output;
        EXPECT_LE(count(std::string(": cannot load the asset \"fonts/") + file + "\""), 1u) << menu.output;
    }
}

TEST_F(ProgramTest, SecondsRunsThatLongInGameTime) {
    fs::path log = run.Folder() / "run.log";
    Result r = RunGame(Headless("--seconds 2 --dt 0.01 --log " + log.string()));
    EXPECT_EQ(r.status, 0) << r.output;
}

// A screenshot asked for on the run's last tick is taken like any other: by --screenshot-at at the very
// time --seconds ends the run, by a script's line at that time, or just before the script quits.
TEST_F(ProgramTest, AScreenshotOnTheLastTickIsWritten) {
    struct Case {
        const char* what;
        std::string script;  // "SHOT" stands for the file
        std::string options;
    };
    const Case cases[] = {
        {"--screenshot-at at --seconds", "", "--seconds 1 --screenshot-at 1 SHOT"},
        {"a script's at --seconds", "wait 1\nscreenshot SHOT\n", "--seconds 1"},
        {"a script's before its quit", "wait 1\nscreenshot SHOT\nquit\n", ""},
        {"a script's as its last line", "wait 1\nscreenshot SHOT\n", ""},
    };
    const fs::path shot = run.Folder() / "last.png";
    // Into a folder that is not there, the lost picture makes the run's status 3.
    const fs::path lost = run.Folder() / "missing" / "last.png";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto runWith = [&](const fs::path& file) {
            const auto named = [&](std::string text) {
                for (std::size_t at; (at = text.find("SHOT")) != std::string::npos;)
                    text.replace(at, 4, file.string());
                return text;
            };
            std::string args = "--demo ui --size 320x180 " + named(c.options);
            if (!c.script.empty())
                args += " --script " + Write("last.txt", named(c.script)).string();
            return RunGame(Headless(args));
        };
        fs::remove(shot);
        Result r = runWith(shot);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(fs::exists(shot)) << r.output;
        r = runWith(lost);
        EXPECT_EQ(r.status, 3) << r.output;
    }
}

// The program started on its own (not through a shell), so that a signal reaches the game itself and its
// exit status is its own.
class SignalledRun {
public:
    SignalledRun(const GameRun& run, const std::string& arguments) {
        std::vector<std::string> words{QUIBBLO_BINARY, "--data", run.Data().string()};
        std::istringstream split(arguments);
        for (std::string word; split >> word;)
            words.push_back(word);
        const std::string out = (run.Folder() / "out.txt").string();
        pid = ::fork();
        if (pid == 0) {
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            std::vector<char*> argv;
            for (std::string& w : words)
                argv.push_back(w.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~SignalledRun() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    /// Sends `signal` and waits (up to a minute) for the game to end; its exit status, or -1 when it did not
    /// exit by itself (a signal killed it, or it did not end in time).
    int Stop(int signal) {
        ::kill(pid, signal);
        int raw = 0;
        for (int i = 0; i < 1200; ++i) {
            if (::waitpid(pid, &raw, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    pid_t pid = -1;
};

// Ended by the system (a logout's SIGHUP, a shutdown's or a supervisor's SIGTERM), a headless run quits as
// a player's quit does: the mix being recorded is kept, the preferences are saved, and it exits 0.
TEST_F(ProgramTest, SigtermAndSighupEndAHeadlessRunAsAQuitKeepingTheMix) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
        GameRun game{"signal"};
        game.StoreReturningPlayer();
        // A long wait after the drop: the run is still recording when the signal comes.
        SignalledRun started(game,
                             game.ScriptedArguments("wait 0.4\ntap RecordButton\nwait 0.3\n"
                                                    "drag \"LoopIcon 1\" \"IdleGuy 1\" 0.2\nwait 3000\n",
                                                    "--stage 1 --ads no-fill"));
        ASSERT_GT(started.pid, 0);
        bool dropped = false;
        for (int i = 0; i < 1200 && !dropped; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (const std::string& line : game.Log())
                dropped = dropped || line.find("Drop Loop 1 to  guy 1") != std::string::npos;
        }
        ASSERT_TRUE(dropped) << game.Output();
        EXPECT_EQ(started.Stop(signal), 0) << game.Output();
        std::vector<fs::path> mixes;
        if (fs::exists(game.Data() / "mixes"))
            for (const auto& e : fs::directory_iterator(game.Data() / "mixes"))
                mixes.push_back(e.path());
        ASSERT_EQ(mixes.size(), 1u) << game.Output();
        EXPECT_NE(platform::test::ReadFile(mixes[0]).find("\"do\":\"drop\""), std::string::npos);
        EXPECT_TRUE(fs::exists(game.Data() / "prefs.json"));
        const std::string said = std::string("App => ") + (signal == SIGTERM ? "SIGTERM" : "SIGHUP") +
                                 ": quitting as a player would";
        EXPECT_EQ(CountOf(platform::test::ReadFile(game.LogPath()), said), 1u) << game.Output();
    }
}

}  // namespace
