#include "platform/media/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/media/ImageInfo.h"
#include "platform/media/SvgImage.h"
#include "platform/scene/Assets.h"

namespace platform {

namespace {
Sprite* liveSprites = nullptr;

std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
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
    }
    if (pixelsPerUnit <= 0)
        pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT;
    Link();
}

Sprite::~Sprite() {
    Unlink();
    for (RendererTexture& t : textures)
        SDL_DestroyTexture(t.texture);
    if (surface)
        SDL_FreeSurface(surface);
}

std::unique_ptr<Sprite> Sprite::Solid(int w, int h, Color color, float pixelsPerUnit) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        Log::Error("Sprite: cannot create a {0}x{1} surface: {2}", w, h, SDL_GetError());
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

SDL_Texture* Sprite::GetTexture(SDL_Renderer* renderer) {
    if (!surface || !renderer)
        return nullptr;
    for (const RendererTexture& t : textures)
        if (t.renderer == renderer)
            return t.texture;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (!texture) {
        Log::Error("Sprite: cannot make a texture of \"{0}\": {1}", path, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    textures.push_back({renderer, texture});
    return texture;
}

void Sprite::ReleaseTextures(SDL_Renderer* renderer) {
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
        if (ImageInfo::Read(fullPath, info, error))
            return Sprite::SizeOnly(info.width, info.height);
    }
    if (SvgImage::IsSvgPath(fullPath))
        return LoadSvgSprite(fullPath);
    SDL_Surface* loaded = IMG_Load(fullPath.c_str());
    if (!loaded) {
        Log::Error("Sprite: cannot load \"{0}\": {1}", fullPath, IMG_GetError());
        return nullptr;
    }
    // One pixel format for every sprite, so that textures and pixel reads behave the same everywhere.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!converted) {
        Log::Error("Sprite: cannot convert \"{0}\": {1}", fullPath, SDL_GetError());
        return nullptr;
    }
    return std::make_unique<Sprite>(converted);
}

PLATFORM_REGISTER_ASSET_LOADER(Sprite, LoadSprite);

}  // namespace platform
