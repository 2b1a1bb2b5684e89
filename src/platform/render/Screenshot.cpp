#include "platform/render/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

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

namespace {

// The PNG is made in memory and then written with every step checked: the image library does not look
// at what its writes return, so a full disk would leave an empty file and no word.
bool EncodePng(SDL_Surface* surface, std::vector<Uint8>& png) {
    // An upper bound on the PNG's size: raw rows with their filter bytes, the deflate blocks' own few
    // bytes, and the chunks around them.
    const std::size_t raw = static_cast<std::size_t>(surface->w) * 4 + 1;
    const std::size_t bound = raw * static_cast<std::size_t>(surface->h) * 101 / 100 + 64 * 1024;
    png.resize(bound);
    SDL_RWops* memory = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
    if (!memory)
        return false;
    const bool saved = IMG_SavePNG_RW(surface, memory, 0) == 0;
    const Sint64 size = SDL_RWtell(memory);
    SDL_RWclose(memory);
    // A PNG that filled the whole buffer may have been cut short.
    if (!saved || size <= 0 || static_cast<std::size_t>(size) >= png.size())
        return false;
    png.resize(static_cast<std::size_t>(size));
    return true;
}

bool WriteFile(const std::string& path, const std::vector<Uint8>& bytes, std::string& reason) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    if (!ok)
        reason = std::strerror(errno);
    if (std::fclose(file) != 0 && ok) {
        reason = std::strerror(errno);
        ok = false;
    }
    return ok;
}

}  // namespace

bool SaveScreenshot(SDL_Renderer* renderer, const std::string& path) {
    SDL_Surface* surface = ReadRendererPixels(renderer);
    if (!surface)
        return false;
    std::vector<Uint8> png;
    const bool encoded = EncodePng(surface, png);
    SDL_FreeSurface(surface);
    if (!encoded) {
        Log::Error("Screenshot: cannot write \"{0}\": cannot encode the picture: {1}", path, IMG_GetError());
        return false;
    }
    std::string reason;
    if (!WriteFile(path, png, reason)) {
        Log::Error("Screenshot: cannot write \"{0}\": {1}", path, reason);
        return false;
    }
    return true;
}

}  // namespace platform
