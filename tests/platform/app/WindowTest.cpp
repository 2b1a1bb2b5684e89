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

}  // namespace
