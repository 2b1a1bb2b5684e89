#pragma once
// HeadlessSurface: an off-screen picture with SDL's software renderer on it, for the headless mode and
// the tests. Needs no display and no SDL video driver.
#include <cstdint>

struct SDL_Renderer;
struct SDL_Surface;

namespace platform {

class HeadlessSurface {
public:
    HeadlessSurface(int width, int height);
    ~HeadlessSurface();
    HeadlessSurface(const HeadlessSurface&) = delete;
    HeadlessSurface& operator=(const HeadlessSurface&) = delete;

    /// False (after an error line) when the surface or its renderer could not be made.
    bool IsValid() const { return renderer != nullptr; }
    SDL_Renderer* GetRenderer() const { return renderer; }
    SDL_Surface* GetSurface() const { return surface; }
    int Width() const { return width; }
    int Height() const { return height; }

    /// The drawn pixel at (x, y), top-left origin, as 0xAARRGGBB; 0 outside. Finishes pending drawing.
    std::uint32_t PixelAt(int x, int y) const;

private:
    int width;
    int height;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

}  // namespace platform
