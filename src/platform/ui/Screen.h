#pragma once
// Screen: the size in pixels of what the game draws into (the window's drawable area or the off-screen
// surface) and the display's density, as the World being run sees them. The window or the renderer
// sets them; every component reads them.
namespace platform {

class World;

class Screen {
public:
    /// What one World knows of its screen. 1280x720 at density 1 until someone says otherwise.
    struct State {
        int width = 1280;
        int height = 720;
        /// Physical pixels per logical point: 1 on an ordinary desktop display, 2 on a high-density one.
        float density = 1.0f;
    };

    static int Width();
    static int Height();
    static float Density();
    /// Dots per inch, taking 96 for density 1.
    static float Dpi() { return 96.0f * Density(); }
    /// A screen whose short side is under this many points (pixels / density; CSS pixels in the page) is
    /// a small one: a phone held sideways, whose controls are laid out for thumbs (SmallScreenLayout).
    static constexpr float SMALL_SCREEN_POINTS = 500.0f;
    /// The short side in points, of the current World's screen or of this one.
    static float ShortSidePoints();
    static float ShortSidePoints(const State& s);
    static bool IsSmall() { return ShortSidePoints() < SMALL_SCREEN_POINTS; }
    static bool IsSmall(const State& s) { return ShortSidePoints(s) < SMALL_SCREEN_POINTS; }

    static void Set(World& world, int width, int height, float density);
    static void SetSize(World& world, int width, int height);
    static const State& Of(World& world);
};

}  // namespace platform
