/*
 * Prepares fonts and pictures for drawing tests and compares drawn pixels with expected colours.
 * Pictures are filled through the same 0xAARRGGBB layout that Unpack takes apart. Near then scales
 * a colour's float channels to bytes, so that both sides are compared in the range 0 to 255.
 */
#include "support/UiAssets.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace platform::test {

TempFolder UiAssetFolder() {
    const std::filesystem::path systemFonts = "/usr/share/fonts/truetype/dejavu";
    TempFolder folder("ui");
    std::filesystem::create_directories(folder / "fonts");
    // copy_file throws when a font is not installed on the system, so the test stops here and not
    // later with missing text.
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
        std::filesystem::copy_file(systemFonts / name, folder / "fonts" / name);
    return folder;
}

void WritePicture(const std::filesystem::path& file, int w, int h,
                  const std::function<bool(int, int)>& inside) {
    std::filesystem::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        throw std::runtime_error(std::string("cannot make a picture: ") + SDL_GetError());
    for (int y = 0; y < h; ++y) {
        // pitch is the length of a row in bytes and may be more than w * 4, so the step is made on
        // a byte pointer before the cast to pixels.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        // Pixels outside the shape differ from those inside in the alpha byte only; their colour
        // stays white.
        for (int x = 0; x < w; ++x)
            row[x] = inside(x, y) ? 0xFFFFFFFFu : 0x00FFFFFFu;
    }
    // The result is kept so that the surface is freed before a failure throws.
    const int failed = IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
    if (failed != 0)
        throw std::runtime_error("cannot write " + file.string());
}

// For example, 0x80FF4000 gives red 255, green 64, blue 0 and alpha 128.
Rgba Unpack(std::uint32_t p) {
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF),
            static_cast<int>(p >> 24)};
}

bool Near(Rgba p, Color c, int tolerance) {
    // Rounds to the nearest byte: 0.5 becomes 127.5 and then 128, so a tolerance of 6 accepts 122
    // to 134.
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return std::abs(p.r - byte(c.r)) <= tolerance && std::abs(p.g - byte(c.g)) <= tolerance &&
           std::abs(p.b - byte(c.b)) <= tolerance;
}

}  // namespace platform::test
