#pragma once
// Screen: the size in pixels of what the game draws into (the window's drawable area or the off-screen
// surface), the display's density and the safe area's insets, as the World being run sees them. The
// window or the renderer sets them; every component reads them.
namespace platform {

class World;

class Screen {
public:
    /// How far in from each edge of the screen the safe area begins: the strips that a notch, a camera
    /// hole, rounded corners or a home bar may hide. Backgrounds reach under them; controls keep out
    /// (SafeArea). In pixels, like the screen's size, or in points where a function says so.
    struct Insets {
        float left = 0;
        float top = 0;
        float right = 0;
        float bottom = 0;
        constexpr bool operator==(const Insets&) const = default;
    };

    /// What one World knows of its screen. 1280x720 at density 1, all of it safe, until someone says
    /// otherwise.
    struct State {
        int width = 1280;
        int height = 720;
        /// Physical pixels per logical point: 1 on an ordinary desktop display, 2 on a high-density one.
        float density = 1.0f;
        Insets safeArea;
    };

    static int Width();
    static int Height();
    static float Density();
    /// Dots per inch, taking 96 for density 1.
    static float Dpi() { return 96.0f * Density(); }
    /// The current World's safe-area insets, in pixels.
    static Insets SafeArea();
    /// A screen whose short side is under this many points (pixels / density; CSS pixels in the page) is
    /// a small one: a phone held sideways, whose controls are laid out for thumbs (SmallScreenLayout).
    static constexpr float SMALL_SCREEN_POINTS = 500.0f;
    /// The short side in points, of the current World's screen or of this one.
    static float ShortSidePoints();
    static float ShortSidePoints(const State& s);
    static bool IsSmall() { return ShortSidePoints() < SMALL_SCREEN_POINTS; }
    static bool IsSmall(const State& s) { return ShortSidePoints(s) < SMALL_SCREEN_POINTS; }

    /// The window's report, every frame: its size and density, and the safe area the device last
    /// reported (ReportDeviceSafeArea) at that density. Before any report a World keeps the insets it has.
    static void Set(World& world, int width, int height, float density);
    static void SetSize(World& world, int width, int height);
    /// Insets in pixels; each is kept between none and the screen's side, so that what they leave is never
    /// less than nothing.
    static void SetSafeArea(World& world, const Insets& pixels);
    static const State& Of(World& world);

    /// What the device says of its safe area, in points (CSS pixels in the page, which reports it through
    /// quibblo_safe_area whenever it changes): the display's property, like its density, so it is kept
    /// for whichever World the window runs next. ForgetDeviceSafeArea: as if nothing had been reported.
    static void ReportDeviceSafeArea(const Insets& points);
    static void ForgetDeviceSafeArea();
};

}  // namespace platform
