#include "platform/render/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/Log.h"

namespace platform {

SDL_Surface* ReadRendererPixels(SDL_Renderer* renderer) {
    int w = 0, h = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        Log::Error("Screenshot: no renderer output to read: {0}", SDL_GetError());
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::Error("Screenshot: cannot make a {0}x{1} surface: {2}", w, h, SDL_GetError());
        return nullptr;
    }
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) !=
        0) {
        Log::Error("Screenshot: cannot read the pixels: {0}", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    // A window's back buffer may carry any alpha; the picture on the screen is opaque.
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < w; ++x)
            row[x] |= 0xFF000000u;
    }
    return surface;
}

bool SaveScreenshot(SDL_Renderer* renderer, const std::string& path) {
    SDL_Surface* surface = ReadRendererPixels(renderer);
    if (!surface)
        return false;
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok)
        Log::Error("Screenshot: cannot write \"{0}\": {1}", path, IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace platform
