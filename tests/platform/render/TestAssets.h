#pragma once
// An asset folder for the drawing tests, made fresh in the temporary folder: the UI font copied from
// the system's fonts, and any pictures a test writes into it. Removed at the end.
#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform::rendertest {

inline const char* SystemFontFolder() {
    return "/usr/share/fonts/truetype/dejavu";
}

class TestAssets {
public:
    TestAssets() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quibblo-ui-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            throw std::runtime_error("cannot make a temporary folder");
        root = buffer.data();
        std::filesystem::create_directories(root / "fonts");
        for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
            std::filesystem::copy_file(std::filesystem::path(SystemFontFolder()) / name,
                                       root / "fonts" / name);
    }
    ~TestAssets() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TestAssets(const TestAssets&) = delete;
    TestAssets& operator=(const TestAssets&) = delete;

    const std::filesystem::path& Root() const { return root; }

    /// Writes a w x h PNG at the asset path; inside(x, y) says which pixels are opaque white (the
    /// rest are fully transparent).
    template <class Inside>
    void WritePicture(const std::string& path, int w, int h, Inside inside) const {
        std::filesystem::path full = root / path;
        std::filesystem::create_directories(full.parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < w; ++x)
                row[x] = inside(x, y) ? 0xFFFFFFFFu : 0x00FFFFFFu;
        }
        if (IMG_SavePNG(s, full.string().c_str()) != 0) {
            SDL_FreeSurface(s);
            throw std::runtime_error("cannot write " + full.string());
        }
        SDL_FreeSurface(s);
    }

private:
    std::filesystem::path root;
};

/// The red, green, blue and alpha bytes of a 0xAARRGGBB pixel.
struct Rgba {
    int r, g, b, a;
};
inline Rgba Unpack(std::uint32_t p) {
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF),
            static_cast<int>(p >> 24)};
}
inline bool Near(Rgba p, Color c, int tolerance = 6) {
    auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    return std::abs(p.r - byte(c.r)) <= tolerance && std::abs(p.g - byte(c.g)) <= tolerance &&
           std::abs(p.b - byte(c.b)) <= tolerance;
}

}  // namespace platform::rendertest
