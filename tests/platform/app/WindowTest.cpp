// The game in a real window: an X server with no screen (Xvfb), the demo scene opened by the program,
// a screenshot of its window checked against what the scene must show; and the same for the headless
// renderer and for a drag made by a script.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/ui/DemoSceneCheck.h"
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

}  // namespace
