/*
 * Compares a picture of the demo scene with the places and colours written down here, and gathers
 * each mismatch as a line of text instead of stopping at the first. CheckDemoScreenshot loads a
 * PNG, checks its size and hands it to CheckDemoPicture, which converts it to one known pixel
 * format and reads it through Picture. Places are in canvas units, with the origin at the centre
 * and y up; the scaler turns them into pixels, so one set of numbers serves different window
 * sizes. Flat areas are probed at single points, while text is judged by how many pixels of its
 * colour its box holds.
 */
#include "DemoSceneCheck.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "platform/ui/CanvasScaler.h"
#include "support/UiAssets.h"

namespace platform::demo {

namespace {

// The demo's colours, as its scene gives them.
constexpr Color BACKGROUND{0x23 / 255.0f, 0x30 / 255.0f, 0x4A / 255.0f, 1};
constexpr Color CORAL{0xE4 / 255.0f, 0x57 / 255.0f, 0x2E / 255.0f, 1};
constexpr Color YELLOW{0xF2 / 255.0f, 0xA9 / 255.0f, 0x22 / 255.0f, 1};
constexpr Color GREEN{0x1F / 255.0f, 0xA1 / 255.0f, 0x87 / 255.0f, 1};
constexpr Color VIOLET{0xA2 / 255.0f, 0x59 / 255.0f, 0xC9 / 255.0f, 1};
constexpr Color CYAN{0x00 / 255.0f, 0xB4 / 255.0f, 0xD8 / 255.0f, 1};
// Only 15 per channel away from WHITE, so at the default tolerance of 40 the two match each
// other's pixels; the box searched tells label and white text apart.
constexpr Color LABEL{0xF0 / 255.0f, 0xF0 / 255.0f, 0xF0 / 255.0f, 1};
constexpr Color LINK{0x4F / 255.0f, 0xC3 / 255.0f, 0xF7 / 255.0f, 1};
constexpr Color BUTTON{0x3A / 255.0f, 0x7B / 255.0f, 0xD5 / 255.0f, 1};
constexpr Color TRACK{0x55 / 255.0f, 0x60 / 255.0f, 0x7A / 255.0f, 1};
constexpr Color PINK{0xFF / 255.0f, 0x4F / 255.0f, 0x79 / 255.0f, 1};
constexpr Color WHITE{1, 1, 1, 1};
// The backdrop of the fills, where they have not reached.
constexpr Color BACKDROP{0x34 / 255.0f, 0x47 / 255.0f, 0x6B / 255.0f, 1};

using test::Rgba;

// A view of a surface together with the canvas mapping for its size. It does not own the surface,
// which must have 32-bit pixels and outlive it.
class Picture {
public:
    Picture(SDL_Surface* s, int tolerance)
        : surface(s),
          tolerance(tolerance),
          scaler(Vector2{static_cast<float>(s->w), static_cast<float>(s->h)}) {}

    // Points outside the picture are moved to its nearest edge pixel, so a probe cannot read
    // beyond the buffer. Rows are stepped in bytes by the pitch, which may be more than width * 4.
    Rgba PixelAt(int x, int y) const {
        x = std::clamp(x, 0, surface->w - 1);
        y = std::clamp(y, 0, surface->h - 1);
        return test::Unpack(reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                            y * surface->pitch)[x]);
    }
    // Takes the pixel that contains the point: in a 1280x720 picture canvas (-740, 300) maps to
    // (146.67, 160), so pixel (146, 160) is read.
    Rgba At(Vector2 canvas) const {
        Vector2 p = scaler.CanvasToPixel(canvas);
        return PixelAt(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
    }
    bool Near(Rgba p, Color c) const { return test::Near(p, c, tolerance); }
    /// Pixels near colour c inside the canvas rectangle (x0, y0)-(x1, y1).
    int Count(Vector2 lo, Vector2 hi, Color c) const {
        // Canvas y points up and pixel y points down, so the upper left pixel corner comes from
        // lo.x with hi.y, and the lower right one from hi.x with lo.y.
        Vector2 a = scaler.CanvasToPixel(Vector2{lo.x, hi.y});
        Vector2 b = scaler.CanvasToPixel(Vector2{hi.x, lo.y});
        int n = 0;
        for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
            for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x)
                if (Near(PixelAt(x, y), c))
                    ++n;
        return n;
    }
    /// The number of pixels that a canvas rectangle covers.
    int Area(Vector2 lo, Vector2 hi) const {
        float s = scaler.Scale();
        // Worked out from the scale, not by walking the pixels, so it can differ slightly from the
        // number Count visits.
        return static_cast<int>((hi.x - lo.x) * s * (hi.y - lo.y) * s);
    }

    SDL_Surface* surface;
    int tolerance;
    CanvasScaler scaler;
};

std::string Describe(Rgba p) {
    return fmt::format("#{:02X}{:02X}{:02X}", p.r, p.g, p.b);
}
std::string Describe(Color c) {
    // Rounds because a channel such as 0x23 / 255 times 255 may land just below 35, and cutting it
    // off would print the wrong digit.
    return fmt::format("#{:02X}{:02X}{:02X}", static_cast<int>(std::lround(c.r * 255)),
                       static_cast<int>(std::lround(c.g * 255)), static_cast<int>(std::lround(c.b * 255)));
}

}  // namespace

// Leaves the given surface to the caller and works on a converted copy. No check returns early, so
// the copy is freed in one place at the end; a new check should add to problems and go on.
std::vector<std::string> CheckDemoPicture(SDL_Surface* original, const DemoCheckOptions& options) {
    std::vector<std::string> problems;
    if (!original)
        return {"no picture"};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(original, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!s)
        return {std::string("cannot read the picture: ") + SDL_GetError()};
    Picture pic(s, options.tolerance);

    auto expectAt = [&](const char* what, Vector2 canvas, Color c) {
        Rgba p = pic.At(canvas);
        if (!pic.Near(p, c))
            problems.push_back(fmt::format("{} at canvas ({}, {}): {} where {} belongs", what, canvas.x,
                                           canvas.y, Describe(p), Describe(c)));
    };
    // Text: enough pixels of its colour in its box (a font may differ a little, but not the place).
    auto expectInk = [&](const char* what, Vector2 lo, Vector2 hi, Color c, float minShare) {
        int n = pic.Count(lo, hi, c);
        // The title's box of 1600x110 units has 78222 pixels in a 1280x720 picture, so a share of
        // 0.01 asks for 782. The minimum of 6 keeps a small box from passing with no ink.
        int needed = std::max(6, static_cast<int>(minShare * static_cast<float>(pic.Area(lo, hi))));
        if (n < needed)
            problems.push_back(
                fmt::format("{}: {} pixels of {} in its box, fewer than {}", what, n, Describe(c), needed));
    };
    auto expectNoInk = [&](const char* what, Vector2 lo, Vector2 hi, Color c) {
        int n = pic.Count(lo, hi, c);
        if (n > 0)
            problems.push_back(
                fmt::format("{}: {} pixels of {} where there must be none", what, n, Describe(c)));
    };

    // The letterbox bars, where the window's aspect leaves room for them, and an empty spot.
    Rect view = pic.scaler.Viewport();
    // Bars thinner than 4 pixels are skipped, as their middle would be too close to an edge. At
    // 2560x1080 the view is 1920 wide with bars of 320, probed at x = 160 and x = 2400; at
    // 1280x720 there are none.
    if (view.x >= 4) {
        Rgba left = pic.PixelAt(static_cast<int>(view.x / 2), s->h / 2);
        Rgba right = pic.PixelAt(static_cast<int>(view.x + view.width + view.x / 2), s->h / 2);
        if (!pic.Near(left, BACKGROUND) || !pic.Near(right, BACKGROUND))
            problems.push_back("the side bars are " + Describe(left) + " and " + Describe(right) +
                               ", not the background");
    }
    // At 1000x1000 the view is 562.5 high, which leaves bars of 218.75, probed at y = 109 and y =
    // 890.
    if (view.y >= 4) {
        Rgba top = pic.PixelAt(s->w / 2, static_cast<int>(view.y / 2));
        Rgba bottom = pic.PixelAt(s->w / 2, static_cast<int>(view.y + view.height + view.y / 2));
        if (!pic.Near(top, BACKGROUND) || !pic.Near(bottom, BACKGROUND))
            problems.push_back("the bars above and below are " + Describe(top) + " and " + Describe(bottom) +
                               ", not the background");
    }
    expectAt("the empty background", {300, -420}, BACKGROUND);
    expectAt("the empty background", {940, -520}, BACKGROUND);

    // Images: tint, alpha, and the three fills.
    expectAt("the tinted image", {-740, 300}, CORAL);
    expectAt("the tinted image's edge", {-840, 370}, CORAL);
    // White at alpha 128 over the background comes to about (145, 152, 165).
    expectAt("the half-transparent image", {-470, 300}, Lerp(BACKGROUND, WHITE, 128.0f / 255.0f));
    expectAt("the horizontal fill's filled part", {-280, 300}, YELLOW);
    // This probe and the next hold the fill's end between x = -140 and x = -90, so a wrong amount
    // fails on one side or the other. The vertical fill is held the same way between y = 265 and y
    // = 295.
    expectAt("the horizontal fill's filled part", {-140, 300}, YELLOW);
    expectAt("the horizontal fill's empty part", {-90, 300}, BACKDROP);
    expectAt("the horizontal fill's empty part", {-20, 300}, BACKDROP);
    expectAt("the vertical fill's filled part", {130, 210}, GREEN);
    expectAt("the vertical fill's filled part", {130, 265}, GREEN);
    expectAt("the vertical fill's empty part", {130, 295}, BACKDROP);
    expectAt("the vertical fill's empty part", {130, 390}, BACKDROP);
    // The filled probes run clockwise from the upper right to the lower left, and the empty ones
    // follow, so the sweep must end between (350, 260) and (310, 310).
    expectAt("the radial fill's upper right", {445, 345}, VIOLET);
    expectAt("the radial fill's lower half", {400, 240}, VIOLET);
    expectAt("the radial fill's lower left", {350, 260}, VIOLET);
    expectAt("the radial fill's upper left (not reached)", {355, 345}, BACKDROP);
    expectAt("the radial fill's left edge (not reached)", {310, 310}, BACKDROP);
    expectAt("the animated disc", {700, 300}, CYAN);

    // Text and links.
    expectInk("the title", {-800, 410}, {800, 520}, WHITE, 0.01f);
    expectInk("the label", {-870, 5}, {30, 135}, LABEL, 0.02f);
    // The strip just above the label's box must stay empty, which catches text that stands too
    // high or has grown upwards.
    expectNoInk("the label", {-870, 140}, {30, 190}, LABEL);
    expectInk("the links", {-700, -90}, {30, -30}, LINK, 0.02f);
    expectInk("the words before the links", {-870, -90}, {-740, -30}, WHITE, 0.02f);
    // Link blue has a red of 79 against white's 255, well beyond the default tolerance, so this
    // fails if the link colour spreads to the words in front.
    expectNoInk("the words before the links", {-870, -90}, {-740, -30}, LINK);

    // The button and its label.
    expectAt("the button", {420, 105}, BUTTON);
    expectAt("the button", {280, 60}, BUTTON);
    expectInk("the button's label", {300, 35}, {540, 85}, WHITE, 0.03f);

    // The slider at 0.3: fill, handle, track.
    expectAt("the slider's fill", {160, -120}, YELLOW);
    expectAt("the slider's fill", {250, -120}, YELLOW);
    // The handle at x = 300 parts the two colours: fill to its left, bare track to its right.
    expectAt("the slider's handle", {300, -120}, WHITE);
    expectAt("the slider's track", {500, -120}, TRACK);
    expectAt("the slider's track", {700, -120}, TRACK);

    // The draggable picture and its label.
    Vector2 d = options.draggableCentre;
    // The probes are two opposite corners of the picture, clear of the label's box, which reaches
    // only 30 units up and down. For the default centre they are (-680, -270) and (-560, -390).
    expectAt("the draggable picture", d + Vector2{-60, 60}, PINK);
    expectAt("the draggable picture", d + Vector2{60, -60}, PINK);
    expectInk("the draggable picture's label", d + Vector2{-90, -30}, d + Vector2{90, 30}, WHITE, 0.03f);

    SDL_FreeSurface(s);
    return problems;
}

std::vector<std::string> CheckDemoScreenshot(const std::string& pngPath, int width, int height,
                                             const DemoCheckOptions& options) {
    SDL_Surface* png = IMG_Load(pngPath.c_str());
    if (!png)
        return {"cannot read " + pngPath + ": " + IMG_GetError()};
    std::vector<std::string> problems;
    // A wrong size is reported alone. The scaler would fit the canvas to whatever size it is
    // given, so the probes could pass on a picture of the wrong size.
    if (png->w != width || png->h != height) {
        problems.push_back(fmt::format("{} is {}x{}, not {}x{}", pngPath, png->w, png->h, width, height));
    } else {
        problems = CheckDemoPicture(png, options);
    }
    // Freed here for both branches, since CheckDemoPicture frees only its own copy.
    SDL_FreeSurface(png);
    return problems;
}

}  // namespace platform::demo
