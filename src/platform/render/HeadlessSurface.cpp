/*
 * Gives SDL's software renderer a block of ordinary memory to draw into, and reads drawn pixels
 * straight back out of it. If either creation step fails the renderer stays null, which PixelAt
 * and the destructor both test for.
 */
#include "platform/render/HeadlessSurface.h"

#include <SDL.h>

#include "platform/core/Log.h"
#include "platform/media/Sprite.h"

namespace platform {

HeadlessSurface::HeadlessSurface(int w, int h) : width(w > 0 ? w : 1), height(h > 0 ? h : 1) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::Error("HeadlessSurface: cannot make a {0}x{1} surface: {2}", width, height, SDL_GetError());
        return;
    }
    renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        Log::Error("HeadlessSurface: cannot make a software renderer: {0}", SDL_GetError());
        return;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
}

HeadlessSurface::~HeadlessSurface() {
    if (renderer) {
        // Textures belong to the renderer that made them, so they go first; the surface goes last
        // because the renderer draws into it.
        Sprite::ReleaseTextures(renderer);
        SDL_DestroyRenderer(renderer);
    }
    if (surface)
        SDL_FreeSurface(surface);
}

std::uint32_t HeadlessSurface::PixelAt(int x, int y) const {
    if (!renderer || x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    // SDL may still hold batched draw calls, and without the flush the memory could show the
    // picture from before them.
    SDL_RenderFlush(renderer);
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
    return row[x];
}

}  // namespace platform
