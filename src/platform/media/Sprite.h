#pragma once
// Sprite: a picture asset (a PNG under assets/art) kept as pixels in memory; a texture is made from it
// the first time each SDL renderer draws it. The art is rasterised at twice its drawn size, so by
// default two pixels make one canvas unit.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Assets.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace platform {

class Sprite : public Asset {
public:
    static constexpr float DEFAULT_PIXELS_PER_UNIT = 2.0f;

    /// A sprite with no pixels (draws nothing); useful where only identity matters.
    Sprite();
    /// Takes ownership of surface (may be null).
    explicit Sprite(SDL_Surface* surface, float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT);
    ~Sprite() override;
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    /// A sprite of one solid colour, w by h pixels (tests, placeholders).
    static std::unique_ptr<Sprite> Solid(int w, int h, Color color,
                                         float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT);

    /// A sprite of a picture's size with no pixels: for a run that never draws (an export).
    static std::unique_ptr<Sprite> SizeOnly(int w, int h);

    int PixelWidth() const { return pixelWidth; }
    int PixelHeight() const { return pixelHeight; }
    /// The sprite's natural size in canvas units.
    Vector2 Size() const { return {pixelWidth / pixelsPerUnit, pixelHeight / pixelsPerUnit}; }
    float PixelsPerUnit() const { return pixelsPerUnit; }
    SDL_Surface* Surface() const { return surface; }

    /// The texture of this sprite for renderer, created on first use; null when there are no pixels.
    SDL_Texture* GetTexture(SDL_Renderer* renderer);

    /// Drops every sprite's texture for renderer; call before destroying that renderer.
    static void ReleaseTextures(SDL_Renderer* renderer);

private:
    struct RendererTexture {
        SDL_Renderer* renderer;
        SDL_Texture* texture;
    };
    SDL_Surface* surface = nullptr;
    int pixelWidth = 0;
    int pixelHeight = 0;
    float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT;
    std::vector<RendererTexture> textures;
    // Live sprites, so that a renderer going away can drop its textures from all of them.
    Sprite* prevLive = nullptr;
    Sprite* nextLive = nullptr;
    void Link();
    void Unlink();
};

/// Loads a PNG (or any format SDL_image reads) into a Sprite; null after an error line. When the assets do
/// not decode pictures, a PNG is read for its size only.
std::unique_ptr<Sprite> LoadSprite(const std::string& fullPath, Assets& assets);

}  // namespace platform
