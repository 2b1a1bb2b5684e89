// The game in a real window: an X server with no screen (Xvfb), the demo scene opened by the program,
// a screenshot of its window checked against what the scene must show; and the same for the headless
// renderer and for a drag made by a script.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "platform/ui/DemoSceneCheck.h"

namespace {

namespace fs = std::filesystem;

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += "  " + l + "\n";
    return out;
}

int RunCommand(const std::string& command) {
    int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quibblo-window-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (xvfb > 0) {
            ::kill(xvfb, SIGTERM);
            ::waitpid(xvfb, nullptr, 0);
        }
        fs::remove_all(dir);
    }

    // Starts Xvfb on a display of its own; false when no X server could be started.
    bool StartX() {
        for (int attempt = 0; attempt < 20; ++attempt) {
            display = 90 + (::getpid() + attempt) % 400;
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
            if (fs::exists(socket))
                continue;
            xvfb = ::fork();
            if (xvfb == 0) {
                std::string d = ":" + std::to_string(display);
                ::execlp("Xvfb", "Xvfb", d.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                         static_cast<char*>(nullptr));
                ::_exit(127);
            }
            for (int i = 0; i < 100; ++i) {
                if (fs::exists(socket))
                    return true;
                int status = 0;
                if (::waitpid(xvfb, &status, WNOHANG) == xvfb)
                    break;  // it died: try another display
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            ::kill(xvfb, SIGTERM);
            ::waitpid(xvfb, nullptr, 0);
            xvfb = -1;
        }
        return false;
    }

    std::string Game(const std::string& args) const {
        return std::string("SDL_AUDIODRIVER=dummy ") + QUIBBLO_BINARY + " --data " + (dir / "data").string() +
               " " + args + " > " + (dir / "out.txt").string() + " 2>&1";
    }

    /// The game's window on the X server, as "X Y WIDTH HEIGHT"; empty when it has not appeared yet.
    std::string Geometry() const {
        const fs::path out = dir / "geometry.txt";
        const std::string command = "DISPLAY=:" + std::to_string(display) +
                                    " xdotool search --name '^Quibblo$' getwindowgeometry --shell > " +
                                    out.string() + " 2>/dev/null";
        if (RunCommand(command) != 0)
            return "";
        std::ifstream in(out);
        std::map<std::string, std::string> v;
        for (std::string line; std::getline(in, line);)
            if (auto eq = line.find('='); eq != std::string::npos)
                v[line.substr(0, eq)] = line.substr(eq + 1);
        if (v.count("X") == 0)
            return "";
        return v["X"] + " " + v["Y"] + " " + v["WIDTH"] + " " + v["HEIGHT"];
    }
    /// Starts the game in its window for `seconds` with these stored window keys; the window's geometry
    /// once it stands (after a moment for the restore to reach the X server).
    std::string OpenWith(const std::string& prefsJson, double seconds, pid_t* pid = nullptr) {
        fs::create_directories(dir / "data");
        std::ofstream(dir / "data" / "prefs.json") << prefsJson;
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 DISPLAY=:" + std::to_string(display) + " " +
                                    Game("--seconds " + std::to_string(seconds)) + " & echo $! > " +
                                    (dir / "pid").string();
        if (RunCommand(command) != 0)
            return "";
        std::string geometry;
        for (int i = 0; i < 200 && geometry.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            geometry = Geometry();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        geometry = Geometry();
        std::ifstream in(dir / "pid");
        pid_t p = 0;
        in >> p;
        if (pid)
            *pid = p;
        return geometry;
    }
    static void WaitFor(pid_t pid) {
        for (int i = 0; i < 400 && ::kill(pid, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    static std::string ReadText(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string StoredPrefs() const {
        std::ifstream in(dir / "data" / "prefs.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir;
    pid_t xvfb = -1;
    int display = 0;
};

TEST_F(WindowTest, TheDemoSceneInARealWindow) {
    ASSERT_TRUE(StartX()) << "Xvfb must be installed (scripts/setup.sh installs it)";
    fs::path shot = dir / "window.png";
    // The X and GL libraries the window loads keep a little memory to the end (some in modules they
    // unload), which a sanitizer build would report as leaks of ours; the headless runs keep that check.
    std::string command = "ASAN_OPTIONS=detect_leaks=0 DISPLAY=:" + std::to_string(display) + " " +
                          Game("--demo ui --size 1280x720 --seconds 1.5 --screenshot-at 1 " + shot.string());
    ASSERT_EQ(RunCommand(command), 0) << command;
    ASSERT_TRUE(fs::exists(shot));
    auto problems = platform::demo::CheckDemoScreenshot(shot.string(), 1280, 720);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST_F(WindowTest, TheDemoSceneHeadlessAtTwoAspects) {
    const std::pair<int, int> sizes[] = {{1280, 720}, {1000, 1000}};
    for (auto [w, h] : sizes) {
        fs::path shot = dir / ("headless-" + std::to_string(w) + ".png");
        std::string size = std::to_string(w) + "x" + std::to_string(h);
        ASSERT_EQ(RunCommand(Game("--headless --demo ui --size " + size +
                                  " --seconds 0.5 --screenshot-at 0.25 " + shot.string())),
                  0);
        auto problems = platform::demo::CheckDemoScreenshot(shot.string(), w, h);
        EXPECT_TRUE(problems.empty()) << size << "\n" << Joined(problems);
    }
}

TEST_F(WindowTest, AScriptedDragMovesThePictureOnScreen) {
    fs::path shot = dir / "dragged.png";
    fs::path script = dir / "drag.txt";
    // The picture's centre is at canvas (-620, -330): at 1280x720 that is pixel (227, 580). Drag it by
    // 200 pixels to the right, which is 300 canvas units.
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        std::fputs(
            "press 227 580\nframes 2\nmove 327 580\nframes 2\nmove 427 580\nframes 2\nrelease 427 "
            "580\nframes 2\n",
            f);
        std::fprintf(f, "screenshot %s\nquit\n", shot.c_str());
        std::fclose(f);
    }
    ASSERT_EQ(RunCommand(Game("--headless --demo ui --size 1280x720 --script " + script.string())), 0);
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
    const std::string gate = R"("GDPR": 1, "PLAYER_YEAR_OLD": 30)";
    pid_t pid = 0;
    EXPECT_EQ(OpenWith(R"({"int": {)" + gate +
                           R"(, "WindowX": 200, "WindowY": 150, "WindowWidth": 900, "WindowHeight": 500}})",
                       2, &pid),
              "200 150 900 500");
    WaitFor(pid);
    EXPECT_EQ(OpenWith(R"({"int": {)" + gate +
                           R"(, "WindowX": 5000, "WindowY": 4000, "WindowWidth": 900, "WindowHeight": 500}})",
                       2, &pid),
              "510 290 900 500")
        << "centred on the 1920x1080 display";
    WaitFor(pid);
    // An X server without a window manager does not carry a full-screen request out; the game asks for it.
    OpenWith(R"({"int": {)" + gate + R"(, "WindowFullscreen": 1}})", 2, &pid);
    WaitFor(pid);
    EXPECT_NE(ReadText(dir / "out.txt").find("[info] WindowMemory => full screen, as it was left"),
              std::string::npos);

    ASSERT_EQ(OpenWith(R"({"int": {)" + gate + "}}", 3000, &pid), "320 180 1280 720")
        << "a first start: centred\n"
        << StoredPrefs() << ReadText(dir / "out.txt");
    RunCommand("DISPLAY=:" + std::to_string(display) + " xdotool search --name '^Quibblo$' windowmove 64 48");
    std::string stored;
    for (int i = 0; i < 100 && stored.find("\"WindowX\": 64") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stored = StoredPrefs();
    }
    ::kill(pid, SIGKILL);
    WaitFor(pid);
    EXPECT_NE(StoredPrefs().find("\"WindowX\": 64"), std::string::npos) << StoredPrefs();
    EXPECT_NE(StoredPrefs().find("\"WindowY\": 48"), std::string::npos) << StoredPrefs();
}

}  // namespace
