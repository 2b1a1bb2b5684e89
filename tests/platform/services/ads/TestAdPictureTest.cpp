// The stand-in's test ads drawn with the built art over a game that is all one loud colour: a full-screen
// ad leaves none of the game showing, the banner takes only its place at the top, every ad carries its
// "TEST AD" badge. With QUIBBLO_SHOTS set, the pictures are kept in that folder to be looked at.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/World.h"
#include "platform/render/HeadlessSurface.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/scene/Assets.h"
#include "platform/services/ads/DesktopAdSdk.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

class TestAdPicture : public ::testing::Test {
protected:
    TestAdPicture() {
        world.SetService<Assets>(&assets);
        Screen::Set(world, 1280, 720, 1);
        GameObject* game = world.CreateGameObject("Game");
        game->AddComponent<Canvas>()->backgroundColor = Color{1, 0, 1, 1};
        GameObject* fill = world.CreateGameObject("Magenta", game);
        // The canvas is 1920x1080 units, shown at 2/3 pixel per unit in the 1280x720 window set
        // above, so this image fills the window exactly. The canvas background has the same
        // magenta, so whichever of the two shows through counts as game.
        fill->GetTransform().sizeDelta = {1920, 1080};
        fill->AddComponent<Image>()->color = Color{1, 0, 1, 1};
        sdk.InitializeSdk();
        Run(2);
    }
    // Ticks the world until the given game time has passed. The 1e-9 keeps a rounding error in the
    // time from costing one more tick.
    void Run(double seconds) {
        const double until = world.GameTime() + seconds;
        while (world.GameTime() + 1e-9 < until)
            world.Tick();
    }
    /// Draws the screen; keeps the picture when asked to.
    void Draw(const std::string& name) {
        renderer.Draw(world);
        if (picture)
            SDL_FreeSurface(picture);
        // The fixture owns this surface. The previous one is freed just above because a test may
        // draw twice, and the destructor frees the last.
        picture = ReadRendererPixels(surface.GetRenderer());
        ASSERT_NE(picture, nullptr);
        if (const char* shots = std::getenv("QUIBBLO_SHOTS")) {
            fs::create_directories(shots);
            SaveScreenshot(surface.GetRenderer(), (fs::path(shots) / (name + ".png")).string());
        }
    }
    // Reads a pixel of the last drawn picture, so Draw must come first and the point must lie
    // inside it. The pitch is in bytes; divided by 4 it gives pixels per row: with a pitch of
    // 5120, (10, 2) is element 2570.
    Rgb At(int x, int y) const {
        const Uint32 p = static_cast<const Uint32*>(picture->pixels)[y * picture->pitch / 4 + x];
        Uint8 r, g, b;
        SDL_GetRGB(p, picture->format, &r, &g, &b);
        return {r, g, b};
    }
    // Only nearly pure magenta counts. Half-dimmed magenta is about (128, 0, 128) and no longer
    // matches, so zero game pixels means covered or dimmed.
    bool IsGame(int x, int y) const {
        const Rgb c = At(x, y);
        return c.r > 240 && c.g < 20 && c.b > 240;
    }
    // Samples every step-th pixel, with x1 and y1 left out. The whole window at step 4 is 320 x
    // 180 = 57600 samples.
    int GamePixelsIn(int x0, int y0, int x1, int y1, int step = 4) const {
        int n = 0;
        for (int y = y0; y < y1; y += step)
            for (int x = x0; x < x1; x += step)
                n += IsGame(x, y) ? 1 : 0;
        return n;
    }
    // How many points GamePixelsIn visits for the same arguments, rounded up as its loops do: rows
    // 110 to 720 at step 4 give 153. When the two are equal, each sampled point shows the game.
    static int Samples(int x0, int y0, int x1, int y1, int step = 4) {
        return ((x1 - x0 + step - 1) / step) * ((y1 - y0 + step - 1) / step);
    }
    /// The amber of the "TEST AD" badge somewhere in the area.
    bool HasBadgeIn(int x0, int y0, int x1, int y1) const {
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2) {
                const Rgb c = At(x, y);
                if (c.r > 230 && c.g > 170 && c.g < 210 && c.b < 80)
                    return true;
            }
        return false;
    }
    ~TestAdPicture() override {
        if (picture)
            SDL_FreeSurface(picture);
    }

    // Declaration order matters: assets, events and sdk take the world, and the renderer takes the
    // surface and the assets. Destruction runs in reverse, so what is borrowed outlives its
    // borrower.
    World world;
    Assets assets{std::string(QUIBBLO_BUILD_DIR) + "/assets", &world};
    EventSystem events{world};
    DesktopAdSdk sdk{world, {}};
    HeadlessSurface surface{1280, 720};
    Renderer renderer{surface.GetRenderer(), assets};
    SDL_Surface* picture = nullptr;
};

TEST_F(TestAdPicture, AnInterstitialCoversTheWholeWindow) {
    // The longest privacy line: a child's.
    sdk.SetIsAgeRestrictedUser(true);
    sdk.SetDoNotSell(true);
    sdk.Interstitial().Load();
    Run(2);
    sdk.Interstitial().Show("end_of_mix");
    Run(1);
    Draw("interstitial");
    EXPECT_EQ(GamePixelsIn(0, 0, 1280, 720), 0);
    EXPECT_TRUE(HasBadgeIn(300, 100, 1000, 620));
    // This is the point (1216, 50). White sums to 765, so 600 leaves room for blending.
    const Rgb close = At(1280 - 27 - 37, 27 + 37 - 14);  // on the white disc, beside the cross
    EXPECT_GT(close.r + close.g + close.b, 600);
}

TEST_F(TestAdPicture, ARewardedAdShowsItsCountdownAndThenItsReward) {
    sdk.Rewarded().Load();
    Run(2);
    sdk.Rewarded().Show();
    Run(1.5);
    // The label is looked up once and read again after the countdown, so the ad has to keep the
    // same Text object while it is open.
    const Text* label = world.FindActiveByName("RewardLabel")->GetComponent<Text>();
    EXPECT_EQ(label->text, "Reward in 4 s");
    Draw("rewarded_countdown");
    EXPECT_EQ(GamePixelsIn(0, 0, 1280, 720), 0);
    // A full REWARD_SECONDS on top of the 1.5 s already run puts the countdown surely past its
    // end.
    Run(DesktopAdSdk::REWARD_SECONDS);
    EXPECT_EQ(label->text, "Reward earned! Close to collect it.");
    Draw("rewarded_earned");
}

TEST_F(TestAdPicture, TheBannerTakesTheTopCentreAndNothingElse) {
    sdk.SetHasUserConsent(false);
    sdk.SetDoNotSell(true);
    auto banner = sdk.CreateBanner(BannerSize::STANDARD, AdPosition::TOP | AdPosition::CENTER_HORIZONTAL);
    banner->Load();
    Run(2);
    Draw("banner");
    // 640x100 pixels at the top centre of a 1280x720 window.
    EXPECT_EQ(GamePixelsIn(330, 10, 950, 90), 0);
    EXPECT_TRUE(HasBadgeIn(320, 0, 640, 100));
    // The banner covers x 320 to 960 and y 0 to 100. The areas around it start 10 pixels away from
    // its edges, so blended edge pixels cannot upset the exact counts.
    EXPECT_EQ(GamePixelsIn(0, 110, 1280, 720), Samples(0, 110, 1280, 720));
    EXPECT_EQ(GamePixelsIn(0, 0, 310, 100), Samples(0, 0, 310, 100));
}

TEST_F(TestAdPicture, NativeViewsAndTheDebuggerCarryTheirLabels) {
    auto left = sdk.CreateNative(AdPosition::TOP | AdPosition::LEFT, 0, 0, 360, 300);
    auto right = sdk.CreateNative(AdPosition::TOP | AdPosition::RIGHT, 0, 0, 360, 300);
    for (NativeView* v : {left.get(), right.get()}) {
        v->SetBackgroundColor(0.5f, 0.5f, 0.5f, 1);
        v->SetPlacement(v == left.get() ? "test_native_placement_left" : "test_native_placement_right");
        v->Load();
    }
    Run(2);
    Draw("native");
    // A view of 360x300 units is 240x200 pixels here, which is the area searched; the right one
    // starts at 1280 - 240 = 1040. The grey backgrounds are too dark in red to pass for amber.
    EXPECT_TRUE(HasBadgeIn(0, 0, 240, 200));
    EXPECT_TRUE(HasBadgeIn(1040, 0, 1280, 200));
    sdk.ShowDebugger();
    Run(0.1);
    Draw("debugger");
    EXPECT_EQ(GamePixelsIn(0, 0, 1280, 720), 0) << "the debugger screen dims the whole game";
}

}  // namespace
}  // namespace platform
