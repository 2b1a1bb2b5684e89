// The game in a real window: an X server with no screen (Xvfb), the demo scene opened by the program,
// a screenshot of its window checked against what the scene must show; and the same for the headless
// renderer and for a drag made by a script; and the window's close button and SIGTERM answered while a
// pack's pictures are slow to draw.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "platform/app/WindowCloseRequest.h"
#include "platform/media/ImageInfo.h"
#include "platform/ui/DemoSceneCheck.h"
#include "support/Files.h"
#include "support/GameRun.h"

namespace {

namespace fs = std::filesystem;

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += "  " + l + "\n";
    return out;
}

class WindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (xvfb > 0) {
            ::kill(xvfb, SIGTERM);
            ::waitpid(xvfb, nullptr, 0);
        }
    }

    // Starts Xvfb on a display of its own; false when no X server could be started. The server picks a
    // free display itself and says which once it takes connections: tests side by side that picked one
    // each would sometimes pick the same one, and one test's game would then find the other's window.
    // It does not reset when its last client leaves: a game started during a reset finds no display.
    bool StartX() {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return false;
        xvfb = ::fork();
        if (xvfb == 0) {
            ::close(pipeFds[0]);
            const std::string fd = std::to_string(pipeFds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "1920x1080x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        std::string said;
        pollfd ready{pipeFds[0], POLLIN, 0};
        char buffer[32];
        while (said.find('\n') == std::string::npos && ::poll(&ready, 1, 20000) == 1) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;  // it ended without a display
            said.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(pipeFds[0]);
        if (said.find('\n') == std::string::npos || xvfb < 0) {
            if (xvfb > 0) {
                ::kill(xvfb, SIGTERM);
                ::waitpid(xvfb, nullptr, 0);
            }
            xvfb = -1;
            return false;
        }
        display = std::stoi(said);
        return true;
    }

    /// The X display's part of a command's environment.
    std::string Display() const { return "DISPLAY=:" + std::to_string(display); }
    /// The game's window on the X server, as "X Y WIDTH HEIGHT"; empty when it has not appeared yet.
    std::string Geometry() const {
        const fs::path out = run.Folder() / "geometry.txt";
        if (RunCommand(Display() + " xdotool search --name '^Quibblo$' getwindowgeometry --shell > " +
                       out.string() + " 2>/dev/null") != 0)
            return "";
        std::map<std::string, std::string> v;
        for (const std::string& line : platform::test::ReadLines(out))
            if (auto eq = line.find('='); eq != std::string::npos)
                v[line.substr(0, eq)] = line.substr(eq + 1);
        if (v.count("X") == 0)
            return "";
        return v["X"] + " " + v["Y"] + " " + v["WIDTH"] + " " + v["HEIGHT"];
    }
    /// Starts the game in its window with these stored ints, to run until it is stopped; the window's
    /// geometry once it stands (after a moment for the restore to reach the X server). A loaded machine
    /// can take many seconds to show the window, so the game is not given a time of its own to quit.
    std::string OpenWith(const std::map<std::string, int>& ints, pid_t* pid,
                         const std::string& arguments = "") {
        run.StoreInts(ints);
        const fs::path pidFile = run.Folder() / "pid";
        if (RunCommand(run.Command("--seconds 3000 " + arguments,
                                   "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy " + Display()) +
                       " & echo $! > " + pidFile.string()) != 0)
            return "";
        *pid = std::stoi("0" + platform::test::ReadFile(pidFile));
        std::string geometry;
        for (int i = 0; i < 600 && geometry.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            geometry = Geometry();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return Geometry();
    }
    /// True once the game's output holds `line` (waited for up to 30 s).
    bool Said(const std::string& line) const {
        for (int i = 0; i < 600; ++i) {
            if (run.Output().find(line) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    /// Ends the game with `signal` and waits until it has gone.
    static void Stop(pid_t pid, int signal = SIGTERM) {
        if (pid > 0)
            ::kill(pid, signal);
        for (int i = 0; i < 600 && pid > 0 && ::kill(pid, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    static int RunCommand(const std::string& command) {
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    platform::test::GameRun run{"window"};
    pid_t xvfb = -1;
    int display = 0;
};

TEST_F(WindowTest, TheDemoSceneInARealWindow) {
    ASSERT_TRUE(StartX()) << "Xvfb must be installed (scripts/setup.sh installs it)";
    fs::path shot = run.Folder() / "window.png";
    // The X and GL libraries the window loads keep a little memory to the end (some in modules they
    // unload), which a sanitizer build would report as leaks of ours; the headless runs keep that check.
    ASSERT_EQ(
        run.Run("--demo ui --size 1280x720 --seconds 1.5 --screenshot-at 1 " + shot.string(),
                "ASAN_OPTIONS=detect_leaks=0 DISPLAY=:" + std::to_string(display) + " SDL_AUDIODRIVER=dummy"),
        0)
        << run.Output();
    ASSERT_TRUE(fs::exists(shot));
    auto problems = platform::demo::CheckDemoScreenshot(shot.string(), 1280, 720);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// A player's games differ: without --seed a window's run draws its own seed (and says which), so that the
// die, the stages' looks and the grown-up's question are not the same at every launch; --seed, and any
// headless run, keep a run that can be played again.
TEST_F(WindowTest, EachWindowedRunDrawsItsOwnSeedUnlessOneIsGiven) {
    ASSERT_TRUE(StartX()) << "Xvfb must be installed (scripts/setup.sh installs it)";
    const std::string env = "ASAN_OPTIONS=detect_leaks=0 " + Display() + " SDL_AUDIODRIVER=dummy";
    const std::string line = "App => the shared random generator's seed is ";
    auto seedOf = [&](const std::string& args, const std::string& environment) {
        EXPECT_EQ(run.Run("--demo ui --size 320x180 --seconds 0.2 " + args, environment), 0) << run.Output();
        const std::string out = run.Output();
        const std::size_t at = out.find(line);
        return at == std::string::npos
                   ? std::string()
                   : out.substr(at + line.size(), out.find(' ', at + line.size()) - at - line.size());
    };
    const std::string first = seedOf("", env);
    const std::string second = seedOf("", env);
    EXPECT_FALSE(first.empty()) << "the seed is written down";
    EXPECT_NE(first, second);
    EXPECT_EQ(seedOf("--seed 7", env), "") << "a given seed is the seed";
    EXPECT_EQ(seedOf("--headless", ""), "") << "a headless run keeps its seed";
}

// A script's screenshots in a window are taken by the drawing thread, beside its frames: taken by the
// tick thread they raced the frame being presented, and on a stage, whose frames take long to present, the
// program crashed in about half such runs.
TEST_F(WindowTest, AScriptsScreenshotsInAWindowAreTakenBesideItsFrames) {
    ASSERT_TRUE(StartX()) << "Xvfb must be installed (scripts/setup.sh installs it)";
    run.StoreReturningPlayer(30);
    std::string script = "wait 1\n";
    std::vector<fs::path> shots;
    for (int i = 0; i < 30; ++i) {
        shots.push_back(run.Folder() / ("shot" + std::to_string(i) + ".png"));
        // Two in one tick, then one a tick.
        script += "screenshot " + shots.back().string() + (i % 3 == 0 ? "\n" : "\nframes 1\n");
    }
    const fs::path file = run.Folder().Write("shots.txt", script + "quit\n");
    ASSERT_EQ(run.Run("--stage 1 --ads no-fill --script " + file.string(),
                      "ASAN_OPTIONS=detect_leaks=0 " + Display() + " SDL_AUDIODRIVER=dummy"),
              0)
        << run.Output();
    for (const fs::path& shot : shots) {
        platform::ImageInfo info;
        std::string error;
        ASSERT_TRUE(platform::ImageInfo::Read(shot.string(), info, error)) << shot << ": " << error;
        EXPECT_EQ(info.width, 1280);
        EXPECT_EQ(info.height, 720);
    }
}

TEST_F(WindowTest, TheDemoSceneHeadlessAtTwoAspects) {
    const std::pair<int, int> sizes[] = {{1280, 720}, {1000, 1000}};
    for (auto [w, h] : sizes) {
        fs::path shot = run.Folder() / ("headless-" + std::to_string(w) + ".png");
        std::string size = std::to_string(w) + "x" + std::to_string(h);
        ASSERT_EQ(run.Run("--headless --demo ui --size " + size + " --seconds 0.5 --screenshot-at 0.25 " +
                          shot.string()),
                  0)
            << run.Output();
        auto problems = platform::demo::CheckDemoScreenshot(shot.string(), w, h);
        EXPECT_TRUE(problems.empty()) << size << "\n" << Joined(problems);
    }
}

TEST_F(WindowTest, AScriptedDragMovesThePictureOnScreen) {
    fs::path shot = run.Folder() / "dragged.png";
    // The picture's centre is at canvas (-620, -330): at 1280x720 that is pixel (227, 580). Drag it by
    // 200 pixels to the right, which is 300 canvas units.
    const fs::path script = run.Folder().Write(
        "drag.txt",
        "press 227 580\nframes 2\nmove 327 580\nframes 2\nmove 427 580\nframes 2\nrelease 427 580\n"
        "frames 2\nscreenshot " +
            shot.string() + "\nquit\n");
    ASSERT_EQ(run.Run("--headless --demo ui --size 1280x720 --script " + script.string()), 0) << run.Output();
    platform::demo::DemoCheckOptions moved;
    moved.draggableCentre = {-320, -330};
    auto problems = platform::demo::CheckDemoScreenshot(shot.string(), 1280, 720, moved);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// The window comes back as it was left: its place and size, or full screen; a place on a display that is
// gone is not used (the window opens centred on the one there is); and a move is saved within a second,
// so that a game killed after it keeps it.
TEST_F(WindowTest, TheWindowComesBackWhereItWasLeftOnADisplayThatStillExists) {
    ASSERT_TRUE(StartX()) << "Xvfb must be installed (scripts/setup.sh installs it)";
    const std::map<std::string, int> gate = {{"GDPR", 1}, {"PLAYER_YEAR_OLD", 30}};
    const auto with = [&](std::map<std::string, int> window) {
        window.insert(gate.begin(), gate.end());
        return window;
    };
    pid_t pid = 0;
    EXPECT_EQ(
        OpenWith(with({{"WindowX", 200}, {"WindowY", 150}, {"WindowWidth", 900}, {"WindowHeight", 500}}),
                 &pid),
        "200 150 900 500");
    Stop(pid);
    EXPECT_EQ(
        OpenWith(with({{"WindowX", 5000}, {"WindowY", 4000}, {"WindowWidth", 900}, {"WindowHeight", 500}}),
                 &pid),
        "510 290 900 500")
        << "centred on the 1920x1080 display";
    Stop(pid);
    // An X server without a window manager does not carry a full-screen request out; the game asks for it.
    OpenWith(with({{"WindowFullscreen", 1}}), &pid);
    EXPECT_TRUE(Said("[info] WindowMemory => full screen, as it was left")) << run.Output();
    Stop(pid);

    ASSERT_EQ(OpenWith(gate, &pid), "320 180 1280 720") << "a first start: centred\n" << run.Output();
    // On a busy machine the move can reach the game late; it is asked again every two seconds until
    // the game has stored it (or 30 s have gone).
    for (int i = 0; i < 600 && run.StoredInts()["WindowX"] != 64; ++i) {
        if (i % 40 == 0)
            RunCommand(Display() + " xdotool search --name '^Quibblo$' windowmove 64 48");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Stop(pid, SIGKILL);
    const std::map<std::string, int> stored = run.StoredInts();
    EXPECT_EQ(stored.count("WindowX") ? stored.at("WindowX") : -1, 64);
    EXPECT_EQ(stored.count("WindowY") ? stored.at("WindowY") : -1, 48);
}

// F11 on and off in a window smaller than the screen: the layout is drawn at the window's size again at
// once. Without a window manager the window got its old size back without SDL hearing of it, and the
// full screen's 1920x1080 layout was drawn into it, cropped, until the window was resized by hand.
TEST_F(WindowTest, FullScreenOnAndOffDrawsAtTheWindowsSizeAgain) {
    ASSERT_TRUE(StartX()) << "Xvfb must be installed (scripts/setup.sh installs it)";
    pid_t pid = 0;
    const fs::path shot = run.Folder() / "after_f11.png";
    ASSERT_EQ(OpenWith({{"GDPR", 1}, {"PLAYER_YEAR_OLD", 30}}, &pid,
                       "--size 800x450 --screenshot-at 15 " + shot.string()),
              "560 315 800 450");
    // Each press is asked again every two seconds until the game has stored the switch (a busy machine
    // may take the first late).
    for (const int want : {1, 0}) {
        for (int i = 0; i < 300 && run.StoredInts()["WindowFullscreen"] != want; ++i) {
            if (i % 40 == 0)
                RunCommand(Display() + " xdotool search --name '^Quibblo$' windowfocus --sync key F11");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(run.StoredInts()["WindowFullscreen"], want) << run.Output();
    }
    for (int i = 0; i < 1200 && !fs::exists(shot); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Stop(pid);
    platform::ImageInfo info;
    std::string error;
    ASSERT_TRUE(platform::ImageInfo::Read(shot.string(), info, error)) << error << run.Output();
    EXPECT_EQ(info.width, 800);
    EXPECT_EQ(info.height, 450);
}

// A screenshot asked for on the last tick of a windowed run is written before the window closes: the
// tick thread that ends the run hands it to the drawing thread like any other.
TEST_F(WindowTest, AScreenshotOnTheLastTickIsWrittenBeforeTheWindowCloses) {
    ASSERT_TRUE(StartX()) << "Xvfb must be installed (scripts/setup.sh installs it)";
    const fs::path shot = run.Folder() / "last.png";
    struct Case {
        const char* what;
        std::string script;
        std::string options;
    };
    const Case cases[] = {
        {"--screenshot-at at --seconds", "", "--seconds 1 --screenshot-at 1 " + shot.string()},
        {"a script's at --seconds", "wait 1\nscreenshot " + shot.string() + "\n", "--seconds 1"},
        {"a script's before its quit", "wait 1\nscreenshot " + shot.string() + "\nquit\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(shot);
        std::string args = "--demo ui --size 640x360 " + c.options;
        if (!c.script.empty())
            args += " --script " + run.Folder().Write("last.txt", c.script).string();
        EXPECT_EQ(run.Run(args, "ASAN_OPTIONS=detect_leaks=0 " + Display() + " SDL_AUDIODRIVER=dummy"), 0)
            << run.Output();
        platform::ImageInfo info;
        std::string error;
        ASSERT_TRUE(platform::ImageInfo::Read(shot.string(), info, error)) << error << "\n" << run.Output();
        EXPECT_EQ(info.width, 640);
    }
}

// SIGTERM and SIGHUP close the window as its close button does: the mix being recorded is kept.
TEST_F(WindowTest, SigtermAndSighupCloseTheWindowKeepingTheMix) {
    ASSERT_TRUE(StartX()) << "Xvfb must be installed (scripts/setup.sh installs it)";
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
        platform::test::GameRun game{"window-signal"};
        game.StoreReturningPlayer();
        const fs::path script = game.Folder().Write(
            "record.txt", "wait 0.4\ntap RecordButton\nwait 0.3\ndrag \"LoopIcon 1\" \"IdleGuy 1\" 0.2\n");
        const fs::path pidFile = game.Folder() / "pid";
        ASSERT_EQ(RunCommand(game.Command("--stage 1 --ads no-fill --script " + script.string() + " --log " +
                                              game.LogPath().string(),
                                          "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy " + Display()) +
                             " & echo $! > " + pidFile.string()),
                  0);
        const pid_t pid = std::stoi("0" + platform::test::ReadFile(pidFile));
        bool dropped = false;
        for (int i = 0; i < 1200 && !dropped; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (const std::string& line : game.Log())
                dropped = dropped || line.find("Drop Loop 1 to  guy 1") != std::string::npos;
        }
        if (!dropped)
            Stop(pid, SIGKILL);
        ASSERT_TRUE(dropped) << game.Output();
        Stop(pid, signal);
        EXPECT_NE(::kill(pid, 0), 0) << "still running";
        const std::vector<std::string> log = game.Log();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
            return line.find("MixRecorder => kept the mix") != std::string::npos;
        })) << game.Output();
    }
}

// A pack whose backgrounds and two bodies each take seconds to draw (a thousand translucent squares at
// 4096x4096 pixels, within every limit of the check; about 7 s each with rsvg-convert): the window answers
// its close button and SIGTERM while the drawing goes on, and the game ends as a quit ends it. Drawn on
// the tick thread, as pack pictures once were, they held the World's lock and the window answered nothing
// until they were done; a decoder's thread still drawing must not keep the program from ending either.
TEST_F(WindowTest, TheCloseButtonAndSigtermEndTheGameWhileAPackPictureIsDrawn) {
    ASSERT_TRUE(StartX()) << "Xvfb must be installed (scripts/setup.sh installs it)";
    const fs::path pack = run.Data() / "packs" / "slow";
    fs::create_directories(pack.parent_path());
    fs::copy(fs::path(QUIBBLO_BUILD_DIR) / "packs/coral-cove", pack, fs::copy_options::recursive);
    std::string slow = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4096" height="4096">)";
    for (int i = 0; i < 1000; ++i)
        slow += "<rect x=\"" + std::to_string(i % 1000) + "\" y=\"" + std::to_string(i * 7 % 1000) +
                R"(" width="3000" height="3000" fill="#3080C0" opacity="0.5"/>)" + "\n";
    slow += "</svg>\n";
    for (const char* picture :
         {"backgrounds/bg1.svg", "backgrounds/bg2.svg", "characters/p01/body.svg", "characters/p02/body.svg"})
        std::ofstream(pack / picture) << slow;
    const std::map<std::string, int> gate = {{"GDPR", 1}, {"PLAYER_YEAR_OLD", 30}};
    for (const bool button : {true, false}) {
        SCOPED_TRACE(button ? "the close button" : "SIGTERM");
        pid_t pid = 0;
        ASSERT_NE(OpenWith(gate, &pid, "--pack 1"), "") << run.Output();
        ASSERT_TRUE(Said("[info] Stage packs => slow: no errors, no warnings: ready to play"))
            << run.Output();
        if (button) {
            const fs::path found = run.Folder() / "window.txt";
            ASSERT_EQ(RunCommand(Display() + " xdotool search --name '^Quibblo$' > " + found.string()), 0);
            ASSERT_TRUE(platform::test::SendWindowCloseRequest(
                display, std::stoul(platform::test::ReadLines(found).at(0))));
        } else {
            ::kill(pid, SIGTERM);
        }
        // A generous bound: the drawing alone would take many seconds more.
        bool ended = false;
        for (int i = 0; i < 200 && !ended; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ended = ::kill(pid, 0) != 0;
        }
        EXPECT_TRUE(ended) << "still running 10 s after it was told to end";
        if (!ended)
            Stop(pid, SIGKILL);
        // It ended as a quit ends it: its sound clock's report is the run's last word.
        EXPECT_NE(run.Output().find("[info] AudioEngine => after the first second"), std::string::npos)
            << run.Output();
        EXPECT_EQ(run.Output().find("was not drawn within"), std::string::npos)
            << "ended before the time limit";
    }
}

}  // namespace
