#pragma once
// Sprite: a picture asset (a PNG under assets/art, or a pack's SVG). Loading one reads only its size from
// the file's header (an SVG's from its measured text); the pixels are decoded when they are asked for, on the
// World's SpriteDecoder threads (at once, on the asking thread, without one): urgently when the renderer
// meets the sprite on screen, in the background when a template is loaded ahead of its copy (Prefetch). A
// texture is made from the pixels the first time each SDL renderer draws the sprite; a sprite read from a
// file then lets its own copy of the pixels go (the texture has them) and decodes them again should another
// renderer ask. The art is rasterised at its reference size, so by default one pixel makes one canvas unit.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Assets.h"

#include <SDL_rect.h>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace platform {

class SpriteDecoder;

class Sprite : public Asset {
public:
    static constexpr float DEFAULT_PIXELS_PER_UNIT = 1.0f;

    /// A sprite with no pixels (draws as a plain rectangle); useful where only identity matters.
    Sprite();
    /// Takes ownership of surface (may be null): pixels made in code, kept for the sprite's life.
    explicit Sprite(SDL_Surface* surface, float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT);
    /// A picture file of that size, decoded when asked for by `decoder` (null: on the asking thread).
    Sprite(std::string fullPath, int width, int height, SpriteDecoder* decoder);
    ~Sprite() override;
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    /// A sprite of one solid colour, w by h pixels (tests, placeholders).
    static std::unique_ptr<Sprite> Solid(int w, int h, Color color,
                                         float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT);

    /// A sprite of a picture's size with no pixels: for a run that never draws (an export).
    static std::unique_ptr<Sprite> SizeOnly(int w, int h);

    /// The picture's size in the file.
    int PixelWidth() const { return pixelWidth; }
    int PixelHeight() const { return pixelHeight; }
    /// How renderer's texture of this sprite was made: the part of it, in its own pixels, outside which
    /// every pixel is transparent (a character's eyes are a small part of their layer), which is all a copy
    /// of it needs to draw; and whether every pixel is opaque, so that it can be copied without blending.
    /// Null when there is no texture for renderer.
    struct TextureLook {
        SDL_Rect content;
        bool opaque;
    };
    const TextureLook* LookOf(SDL_Renderer* renderer) const;
    /// The sprite's natural size in canvas units.
    Vector2 Size() const { return {pixelWidth / pixelsPerUnit, pixelHeight / pixelsPerUnit}; }
    float PixelsPerUnit() const { return pixelsPerUnit; }
    /// False for a sprite with no pixels at all (Sprite()), which draws as a plain rectangle.
    bool HasPixels() const { return !fullPath.empty() || surface != nullptr; }
    /// The decoded pixels, when the sprite holds them (made in code, or decoded and not yet handed to a
    /// texture); null otherwise.
    SDL_Surface* Surface() const { return IsDecoded() ? surface : nullptr; }

    /// Starts decoding the pixels if nobody has: soon when `urgent` (the sprite is on screen), else behind
    /// the urgent ones.
    void Request(bool urgent);
    /// As a template's asset loaded ahead of its copy: decoding starts in the background, unless a
    /// renderer has the pixels already.
    void Prefetch() override {
        if (textures.empty())
            Request(false);
    }
    /// Blocks until the pixels asked for are decoded (at once when none are asked for or they are there).
    void WaitDecoded();
    /// The pixels can be handed to a texture (or decoding failed, which its error line has said).
    bool IsDecoded() const { return state.load(std::memory_order_acquire) >= DECODED; }

    /// The texture this sprite already has for renderer, or null.
    SDL_Texture* TextureFor(SDL_Renderer* renderer) const;
    /// The texture for renderer, made now from the decoded pixels (see the top of this file); null when
    /// there are none (not decoded yet: ask with Request; or none to be had).
    SDL_Texture* GetTexture(SDL_Renderer* renderer);

    /// Drops every sprite's texture for renderer; call before destroying that renderer.
    static void ReleaseTextures(SDL_Renderer* renderer);
    /// While on, a sprite that goes hands its textures to the thread that draws (DestroyRetiredTextures)
    /// instead of destroying them itself: the game's ticks may run beside the presenting of a frame, which
    /// still reads them.
    static void RetireTexturesOnDestruction(bool on);
    /// Destroys the textures for renderer that sprites handed over as they went; the drawing thread calls
    /// it between frames.
    static void DestroyRetiredTextures(SDL_Renderer* renderer);

private:
    friend class SpriteDecoder;
    // ON_DISK: in the file only; QUEUED: a decoder has it; DECODED: `surface` holds the pixels, or
    // `error` says why not.
    enum State : int { ON_DISK, QUEUED, DECODED };

    struct RendererTexture {
        SDL_Renderer* renderer;
        SDL_Texture* texture;
        TextureLook look;
    };
    /// A file's pixels as a decoder reads them, or why they cannot be had.
    struct Pixels {
        SDL_Surface* surface = nullptr;
        TextureLook look{{0, 0, 0, 0}, false};
        std::string error;
    };
    /// Decoder side: reads the file at `path` (scaled by `scale`, at most 1). It touches no sprite: a
    /// decoder may leave a slow read behind, and the sprite may go before it ends.
    static Pixels ReadFile(const std::string& path, float scale);
    /// Takes the pixels (or the reason there are none) and marks the sprite decoded.
    void TakeDecoded(Pixels pixels);
    /// Reads the file on the calling thread.
    void Decode(float scale = 1.0f) { TakeDecoded(ReadFile(fullPath, scale)); }

    std::string fullPath;  // empty: pixels made in code
    SpriteDecoder* decoder = nullptr;
    SDL_Surface* surface = nullptr;
    std::string error;
    bool errorSaid = false;
    std::atomic<int> state{DECODED};
    int pixelWidth = 0;
    int pixelHeight = 0;
    TextureLook look{{0, 0, 0, 0}, false};  // of the pixels decoded last
    float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT;
    std::vector<RendererTexture> textures;
    // Live sprites, so that a renderer going away can drop its textures from all of them.
    Sprite* prevLive = nullptr;
    Sprite* nextLive = nullptr;
    void Link();
    void Unlink();
};

/// Loads a picture asset: its size from a PNG's header, its pixels later (see above); a picture in
/// another format SDL_image reads is decoded here and then. Null after an error line when the file
/// cannot be read. When the assets do not decode pictures (a run that never draws), a PNG keeps its size
/// only.
std::unique_ptr<Sprite> LoadSprite(const std::string& fullPath, Assets& assets);

}  // namespace platform
