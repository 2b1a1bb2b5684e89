// A sprite's texture made in slices, as a window's renderer makes a large picture's over several frames:
// no texture is handed out before the whole picture is in it, and every row then holds its own pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/media/Sprite.h"
#include "platform/render/HeadlessSurface.h"

namespace platform {
namespace {

constexpr int W = 7, H = 10;

// Each row a colour of its own, so that a row put in the wrong place or left out shows.
std::uint32_t RowColour(int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(25 * y) << 16 | static_cast<std::uint32_t>(255 - 20 * y);
}

std::unique_ptr<Sprite> RowsPicture() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < H; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < W; ++x)
            row[x] = RowColour(y);
    }
    return std::make_unique<Sprite>(s);
}

// Calls GetTexture with `slice` until it hands the texture out; the number of calls it took.
int CallsUntilWhole(Sprite& sprite, SDL_Renderer* renderer, long slice, SDL_Texture*& texture) {
    int calls = 0;
    texture = nullptr;
    while (!texture && calls < 100) {
        texture = sprite.GetTexture(renderer, slice);
        ++calls;
        if (!texture) {
            EXPECT_TRUE(sprite.IsUploading(renderer)) << "call " << calls;
        }
    }
    return calls;
}

TEST(SpriteTexture, ASlicedUploadHandsOutTheWholePictureOnlyWithEveryRowInPlace) {
    struct Case {
        long slice;
        int calls;
    };
    const Case cases[] = {
        {0, 1},          // whole, at once
        {W * H, 1},      // one slice holds it all
        {W * 3, 4},      // 3 + 3 + 3 + 1 rows
        {W * 3 + 5, 4},  // a slice is whole rows: the part of a row left over waits for the next one
        {1, H},          // less than a row: a row at a time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slice);
        HeadlessSurface target(W, H);
        ASSERT_TRUE(target.IsValid());
        auto sprite = RowsPicture();
        SDL_Texture* texture = nullptr;
        EXPECT_EQ(CallsUntilWhole(*sprite, target.GetRenderer(), c.slice, texture), c.calls);
        ASSERT_NE(texture, nullptr);
        EXPECT_FALSE(sprite->IsUploading(target.GetRenderer()));
        EXPECT_EQ(sprite->TextureFor(target.GetRenderer()), texture);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(target.GetRenderer(), texture, nullptr, nullptr);
        for (int y = 0; y < H; ++y)
            for (int x : {0, W - 1})
                EXPECT_EQ(target.PixelAt(x, y) & 0xFFFFFF, RowColour(y) & 0xFFFFFF) << x << "," << y;
    }
}

// A renderer that goes in the middle of an upload takes the half-made texture with it; the next one
// starts the picture over rather than being handed the first one's rows.
TEST(SpriteTexture, AnUploadCutShortByItsRendererStartsOverForTheNext) {
    auto sprite = RowsPicture();
    {
        HeadlessSurface first(W, H);
        EXPECT_EQ(sprite->GetTexture(first.GetRenderer(), W * 4), nullptr);
        EXPECT_TRUE(sprite->IsUploading(first.GetRenderer()));
        Sprite::ReleaseTextures(first.GetRenderer());
        EXPECT_FALSE(sprite->IsUploading(first.GetRenderer()));
    }
    HeadlessSurface second(W, H);
    SDL_Texture* texture = nullptr;
    EXPECT_EQ(CallsUntilWhole(*sprite, second.GetRenderer(), W * 4, texture), 3);
    ASSERT_NE(texture, nullptr);
    SDL_RenderCopy(second.GetRenderer(), texture, nullptr, nullptr);
    EXPECT_EQ(second.PixelAt(3, 0) & 0xFFFFFF, RowColour(0) & 0xFFFFFF);
    EXPECT_EQ(second.PixelAt(3, H - 1) & 0xFFFFFF, RowColour(H - 1) & 0xFFFFFF);
}

}  // namespace
}  // namespace platform
