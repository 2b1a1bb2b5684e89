// The UI demo scene drawn headless at several window sizes, checked by the same code that checks the
// real window's screenshot.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "DemoSceneCheck.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/HeadlessSurface.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "support/LogCapture.h"
#include "support/UiAssets.h"

namespace platform::demo {
namespace {

namespace fs = std::filesystem;

// The demo's own files from the source tree, and its three white pictures drawn here as the build
// rasterises them from assets/art/demo (a square, a disc and a rounded rectangle, at twice the size).
class DemoScene : public ::testing::Test {
protected:
    DemoScene() {
        const fs::path source = fs::path(QUIBBLO_SOURCE_DIR) / "assets";
        for (const char* file : {"scenes/demo_ui.json", "anim/demo_pulse.json"}) {
            fs::create_directories((files.Path() / file).parent_path());
            fs::copy_file(source / file, files.Path() / file);
        }
        test::WritePicture(files / "art/demo/square.png", 200, 200, [](int, int) { return true; });
        test::WritePicture(files / "art/demo/disc.png", 200, 200, [](int x, int y) {
            float dx = x + 0.5f - 100, dy = y + 0.5f - 100;
            return dx * dx + dy * dy <= 100 * 100;
        });
        test::WritePicture(files / "art/demo/rounded.png", 240, 120, [](int x, int y) {
            const float r = 32;
            float cx = std::clamp(x + 0.5f, r, 240 - r), cy = std::clamp(y + 0.5f, r, 120 - r);
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            return dx * dx + dy * dy <= r * r;
        });
        world.SetService<Assets>(&assets);
    }

    void Load() {
        LogCapture log;
        ASSERT_TRUE(LoadScene(world, assets, "scenes/demo_ui.json"));
        for (const LogLine& line : log.lines)
            ADD_FAILURE() << "while loading the demo: " << line.text;
        for (int i = 0; i < 60; ++i)
            world.Tick();  // the animator runs a quarter of a second
    }

    std::vector<std::string> DrawAndCheck(int w, int h, const DemoCheckOptions& options = {}) {
        HeadlessSurface surface(w, h);
        Renderer renderer(surface.GetRenderer(), assets);
        renderer.Draw(world);
        SDL_Surface* picture = ReadRendererPixels(surface.GetRenderer());
        std::vector<std::string> problems = CheckDemoPicture(picture, options);
        SDL_FreeSurface(picture);
        return problems;
    }

    test::TempFolder files = test::UiAssetFolder();
    World world;
    Assets assets{files.Path().string(), &world};
};

std::string Lines(const std::vector<std::string>& problems) {
    std::string out;
    for (const std::string& p : problems)
        out += "\n  " + p;
    return out;
}

TEST_F(DemoScene, EveryWidgetStandsInItsPlaceInItsColoursAtEveryWindowSize) {
    Load();
    struct Size {
        int w, h;
    };
    for (Size s : {Size{1280, 720}, Size{1920, 1080}, Size{1000, 1000}, Size{2560, 1080}, Size{800, 600}}) {
        std::vector<std::string> problems = DrawAndCheck(s.w, s.h);
        EXPECT_TRUE(problems.empty()) << s.w << "x" << s.h << ":" << Lines(problems);
    }
}

// The check sees a widget that is missing or moved, so a passing check means something.
TEST_F(DemoScene, CheckFindsAMissingFillAndAMovedPicture) {
    Load();
    world.FindActiveByName("FillRadial")->SetActive(false);
    world.FindActiveByName("Draggable")->GetTransform().anchoredPosition = {0, -330};
    std::vector<std::string> problems = DrawAndCheck(1280, 720);
    auto mentions = [&](const char* what) {
        for (const std::string& p : problems)
            if (p.find(what) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(mentions("radial fill")) << Lines(problems);
    EXPECT_TRUE(mentions("draggable picture")) << Lines(problems);
    EXPECT_FALSE(mentions("slider")) << Lines(problems);
}

// A real pointer drag moves the draggable picture by the pointer's movement; the check then finds it
// at its new place. The screenshot round trip is the one the window test takes.
TEST_F(DemoScene, DraggingThePictureMovesIt) {
    EventSystem events(world);
    Load();
    const int w = 1280, h = 720;
    HeadlessSurface surface(w, h);
    Renderer renderer(surface.GetRenderer(), assets);
    renderer.Draw(world);
    CanvasScaler scaler(Vector2{static_cast<float>(w), static_cast<float>(h)});
    Vector2 from = scaler.CanvasToPixel({-620, -330});
    Vector2 to = scaler.CanvasToPixel({-320, -380});
    events.PointerDown(from);
    world.Tick();
    for (int i = 1; i <= 10; ++i) {
        events.PointerMove(Lerp(from, to, i / 10.0f));
        world.Tick();
    }
    events.PointerUp(to);
    world.Tick();
    renderer.Draw(world);
    std::string shot = (files.Path() / "demo.png").string();
    ASSERT_TRUE(SaveScreenshot(surface.GetRenderer(), shot));
    DemoCheckOptions moved;
    moved.draggableCentre = {-320, -380};
    std::vector<std::string> problems = CheckDemoScreenshot(shot, w, h, moved);
    EXPECT_TRUE(problems.empty()) << Lines(problems);
    EXPECT_FALSE(CheckDemoScreenshot(shot, w, h).empty());             // not where it was
    EXPECT_FALSE(CheckDemoScreenshot(shot, 640, 360, moved).empty());  // the wrong size is a fault
}

}  // namespace
}  // namespace platform::demo
