/*
 * Carries a picture from its file to a texture for each renderer. LoadSprite usually records only
 * a size; Request then passes the decoding to the SpriteDecoder or does it at once, TakeDecoded
 * stores the result, and GetTexture uploads it. The atomic state tells the threads who has the
 * pixels, and returns to ON_DISK once a file's pixels are in a texture. Live sprites form one
 * linked list, so that ReleaseTextures can reach them, while textures outliving their sprite wait
 * in a separate list under a mutex.
 */
#include "platform/media/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/media/ImageInfo.h"
#include "platform/media/SpriteDecoder.h"
#include "platform/media/SvgImage.h"
#include "platform/scene/Assets.h"

namespace platform {

namespace {
// Head of the list of live sprites. No lock guards it, so making, destroying and walking sprites
// must not overlap between threads.
Sprite* liveSprites = nullptr;

// Textures of sprites that went while the drawing ran on another thread, waiting for it.
struct RetiredTexture {
    SDL_Renderer* renderer;
    SDL_Texture* texture;
};
std::mutex retiredMutex;
std::vector<RetiredTexture> retired;
bool retireOnDestruction = false;  // guarded by retiredMutex

std::uint8_t ToByte(float v) {
    // Adding 0.5 before the cast rounds to nearest: 0.5 becomes 128, and 1.0 becomes 255.5, cut to
    // 255.
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The file's pixels in the one format every sprite has, so that textures and pixel reads behave the same
// everywhere, scaled down by `scale` when it is below 1; null with `error` set when it cannot be read.
SDL_Surface* ReadPixels(const std::string& path, float scale, std::string& error) {
    if (SvgImage::IsSvgPath(path))
        return ReadSvgPixels(path, scale, error);
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        error = IMG_GetError();
        return nullptr;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!converted) {
        error = SDL_GetError();
        return nullptr;
    }
    // At least one pixel is kept each way: a side of 3 at scale 0.1 rounds to 0 and is raised to
    // 1.
    const int w = std::max(1, static_cast<int>(std::lround(converted->w * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(converted->h * scale)));
    if (scale >= 1.0f || (w == converted->w && h == converted->h))
        return converted;
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (scaled && SDL_SoftStretchLinear(converted, nullptr, scaled, nullptr) == 0) {
        SDL_FreeSurface(converted);
        return scaled;
    }
    SDL_FreeSurface(scaled);
    return converted;  // drawn stretched, as it would have been
}

// The box around the pixels that are not wholly transparent, and whether every pixel is opaque.
SDL_Rect ContentOf(const SDL_Surface* s, bool& opaque) {
    opaque = true;
    // The box starts inside out, so the first visible pixel sets all four edges; x1 still at -1
    // afterwards means none was found.
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch in bytes, since a surface may pad its rows beyond w * 4.
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                                 static_cast<std::ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const std::uint32_t alpha = row[x] >> 24;
            opaque = opaque && alpha == 0xFF;
            if (alpha != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    // The edges are inclusive, hence the + 1: columns 3 to 5 make a width of 3.
    return x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}
}  // namespace

Sprite::Sprite() {
    Link();
}

Sprite::Sprite(SDL_Surface* surface_, float pixelsPerUnit_)
    : surface(surface_), pixelsPerUnit(pixelsPerUnit_) {
    if (surface) {
        pixelWidth = surface->w;
        pixelHeight = surface->h;
        // Pixels made in code are not scanned: the content is the whole picture and opaque stays
        // false, even for a solid colour.
        look.content = SDL_Rect{0, 0, surface->w, surface->h};
    }
    if (pixelsPerUnit <= 0)
        pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT;
    Link();
}

Sprite::Sprite(std::string fullPath_, int width, int height, SpriteDecoder* decoder_)
    : fullPath(std::move(fullPath_)),
      decoder(decoder_),
      state(ON_DISK),
      pixelWidth(width),
      pixelHeight(height) {
    Link();
}

Sprite::~Sprite() {
    // The decoder was given this sprite by reference, so a queued request is withdrawn before any
    // member goes.
    if (decoder && state.load(std::memory_order_acquire) == QUEUED)
        decoder->Cancel(*this);
    Unlink();
    // Held over the whole loop, so that the flag cannot change between two textures of the same
    // sprite.
    std::lock_guard lock(retiredMutex);
    for (RendererTexture& t : textures) {
        if (retireOnDestruction)
            retired.push_back({t.renderer, t.texture});
        else
            SDL_DestroyTexture(t.texture);
    }
    if (surface)
        SDL_FreeSurface(surface);
}

std::unique_ptr<Sprite> Sprite::Solid(int w, int h, Color color, float pixelsPerUnit) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        Log::Error("Sprite: cannot create a {0}x{1} surface: {2}", w, h, SDL_GetError());
        // A failed allocation gives a sprite without pixels rather than null, so callers can use
        // the result unchecked.
        return std::make_unique<Sprite>();
    }
    SDL_FillRect(s, nullptr,
                 SDL_MapRGBA(s->format, ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)));
    return std::make_unique<Sprite>(s, pixelsPerUnit);
}

std::unique_ptr<Sprite> Sprite::SizeOnly(int w, int h) {
    auto sprite = std::make_unique<Sprite>();
    sprite->pixelWidth = std::max(0, w);
    sprite->pixelHeight = std::max(0, h);
    return sprite;
}

void Sprite::Request(bool urgent) {
    const int now = state.load(std::memory_order_acquire);
    // A queued sprite is passed on again only when urgent, so that the decoder can learn of the
    // new priority. Sprites without pixels start as DECODED and stop here.
    if (now == DECODED || (now == QUEUED && !urgent))
        return;
    // Stored before the hand-over: Decode ends by storing DECODED, which a later store of QUEUED
    // would overwrite, leaving the sprite waiting for good.
    state.store(QUEUED, std::memory_order_release);
    if (decoder)
        decoder->Request(*this, urgent);
    else
        Decode();
}

void Sprite::WaitDecoded() {
    if (state.load(std::memory_order_acquire) == QUEUED && decoder)
        decoder->Wait(*this);
}

Sprite::Pixels Sprite::ReadFile(const std::string& path, float scale) {
    Pixels pixels;
    pixels.surface = ReadPixels(path, scale, pixels.error);
    if (pixels.surface)
        pixels.look.content = ContentOf(pixels.surface, pixels.look.opaque);
    return pixels;
}

void Sprite::TakeDecoded(Pixels pixels) {
    if (surface)
        SDL_FreeSurface(surface);
    surface = pixels.surface;
    error = std::move(pixels.error);
    // After a failed decode the look of the last good pixels stays.
    if (surface)
        look = pixels.look;
    // The release store publishes the pixels (or the error) to whoever sees the sprite as decoded.
    state.store(DECODED, std::memory_order_release);
}

SDL_Texture* Sprite::TextureFor(SDL_Renderer* renderer) const {
    for (const RendererTexture& t : textures)
        if (t.renderer == renderer)
            return t.texture;
    return nullptr;
}

const Sprite::TextureLook* Sprite::LookOf(SDL_Renderer* renderer) const {
    for (const RendererTexture& t : textures)
        if (t.renderer == renderer)
            return &t.look;
    return nullptr;
}

SDL_Texture* Sprite::GetTexture(SDL_Renderer* renderer) {
    if (!renderer)
        return nullptr;
    // Looked up before the state, because a file's sprite is back to ON_DISK once uploaded while
    // its texture remains usable.
    if (SDL_Texture* made = TextureFor(renderer))
        return made;
    if (!IsDecoded())
        return nullptr;
    if (!surface) {
        // Said once per sprite, as drawing may ask again each frame. A sprite made without pixels
        // has no error and stays silent.
        if (!error.empty() && !errorSaid) {
            errorSaid = true;
            Log::Error("Sprite: cannot load \"{0}\": {1}", fullPath, error);
        }
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (!texture) {
        Log::Error("Sprite: cannot make a texture of \"{0}\": {1}", path, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    // The look is copied along with the texture, since a later decode may replace the sprite's
    // own. Growing the vector can move its entries, so a pointer from LookOf must not be kept
    // across this call.
    textures.push_back({renderer, texture, look});
    // Pixels made in code have no file to come back from, so they keep their surface and stay
    // DECODED.
    if (!fullPath.empty()) {
        // The texture has the pixels now; the file has them for another renderer.
        SDL_FreeSurface(surface);
        surface = nullptr;
        state.store(ON_DISK, std::memory_order_release);
    }
    return texture;
}

void Sprite::RetireTexturesOnDestruction(bool on) {
    std::lock_guard lock(retiredMutex);
    retireOnDestruction = on;
}

void Sprite::DestroyRetiredTextures(SDL_Renderer* renderer) {
    std::lock_guard lock(retiredMutex);
    // Textures of other renderers stay in the list until their own renderer is named.
    std::erase_if(retired, [renderer](const RetiredTexture& t) {
        if (t.renderer != renderer)
            return false;
        SDL_DestroyTexture(t.texture);
        return true;
    });
}

void Sprite::ReleaseTextures(SDL_Renderer* renderer) {
    // Retired textures belong to sprites already out of the live list, so the walk below would
    // miss them.
    DestroyRetiredTextures(renderer);
    for (Sprite* s = liveSprites; s; s = s->nextLive) {
        auto it =
            std::remove_if(s->textures.begin(), s->textures.end(), [renderer](const RendererTexture& t) {
                if (t.renderer != renderer)
                    return false;
                SDL_DestroyTexture(t.texture);
                return true;
            });
        s->textures.erase(it, s->textures.end());
    }
}

void Sprite::Link() {
    nextLive = liveSprites;
    if (liveSprites)
        liveSprites->prevLive = this;
    liveSprites = this;
}

void Sprite::Unlink() {
    // Without a previous sprite this one is either the head or already unlinked; the test against
    // the head makes a second call harmless.
    if (prevLive)
        prevLive->nextLive = nextLive;
    else if (liveSprites == this)
        liveSprites = nextLive;
    if (nextLive)
        nextLive->prevLive = prevLive;
    prevLive = nextLive = nullptr;
}

std::unique_ptr<Sprite> LoadSprite(const std::string& fullPath, Assets& assets) {
    if (!assets.decodePictures) {
        // A run that never draws keeps a picture's size only: read from its header, nothing decoded.
        ImageInfo info;
        std::string error;
        // When the header cannot be read, loading goes on below as for a run that draws.
        if (ImageInfo::Read(fullPath, info, error))
            return Sprite::SizeOnly(info.width, info.height);
    }
    if (SvgImage::IsSvgPath(fullPath)) {
        World* world = assets.GetWorld();
        return LoadSvgSprite(fullPath, world ? world->GetService<SpriteDecoder>() : nullptr);
    }
    // A PNG is measured from its header and decoded when it is first wanted.
    ImageInfo png;
    std::string error;
    if (ImageInfo::Read(fullPath, png, error) && png.format == ImageInfo::Format::PNG) {
        World* world = assets.GetWorld();
        // Without a World or a decoder service the pointer is null, and the pixels are decoded on
        // the thread that calls Request.
        return std::make_unique<Sprite>(fullPath, png.width, png.height,
                                        world ? world->GetService<SpriteDecoder>() : nullptr);
    }
    // Read has left its own reason here, such as not being a PNG; it is cleared so that the log
    // gives the decoding error.
    error.clear();
    SDL_Surface* pixels = ReadPixels(fullPath, 1.0f, error);
    if (!pixels) {
        Log::Error("Sprite: cannot load \"{0}\": {1}", fullPath, error);
        return nullptr;
    }
    // Made without a path, so the sprite counts as made in code and keeps these pixels after its
    // texture is made.
    return std::make_unique<Sprite>(pixels);
}

PLATFORM_REGISTER_ASSET_LOADER(Sprite, LoadSprite);

}  // namespace platform
