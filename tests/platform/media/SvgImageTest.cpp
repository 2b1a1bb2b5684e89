// An SVG drawn at load: at twice its size in units, as the build draws our own art, with the colours a
// PNG of it would hold, and nothing it refers to beyond itself.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/media/ImageInfo.h"
#include "platform/media/Sprite.h"
#include "platform/media/SvgImage.h"
#include "platform/scene/Assets.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::SvgImage;

// Reads one pixel as a 32-bit number, which the tests compare as 0xAARRGGBB. It takes four bytes a
// pixel and checks no bounds, so x and y must lie inside the surface. Rows are found by pitch,
// since a row may be longer than its pixels.
std::uint32_t Pixel(const SDL_Surface* s, int x, int y) {
    std::uint32_t p;
    std::memcpy(&p, static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + 4 * x, 4);
    return p;
}

TEST(SvgImageTest, DrawsAtTwiceItsSizeWithStraightAlpha) {
    std::string error;
    // The red and blue halves meet at 15 units, which is pixel 30 at scale 2. The samples at x =
    // 10 and x = 50 therefore lie well inside one colour each, away from any blended edge.
    auto svg = SvgImage::Parse(R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20">
        <rect width="15" height="20" fill="#FF0000"/><rect x="15" width="15" height="20" fill="#0000FF" opacity="0.5"/>
        </svg>)",
                               error);
    ASSERT_NE(svg, nullptr) << error;
    EXPECT_EQ(svg->Width(), 30);
    EXPECT_EQ(svg->Height(), 20);
    // The surface belongs to the caller, who frees it.
    SDL_Surface* s = svg->Rasterise(2.0, error);
    ASSERT_NE(s, nullptr) << error;
    EXPECT_EQ(s->w, 60);
    EXPECT_EQ(s->h, 40);
    EXPECT_EQ(Pixel(s, 10, 20), 0xffff0000u);
    // Half-transparent blue stays full blue at half alpha, as in a PNG, not darkened by premultiplying.
    EXPECT_EQ(Pixel(s, 50, 20) & 0x00ffffffu, 0x0000ffu);
    // Half of 255 is 127.5, so the tolerance of one accepts either way of rounding it.
    EXPECT_NEAR(static_cast<int>(Pixel(s, 50, 20) >> 24), 128, 1);
    SDL_FreeSurface(s);
}

TEST(SvgImageTest, ReachesNothingBeyondItself) {
    platform::test::TempFolder temp{"svg"};
    // A picture beside it, and one named by its full path: neither is read.
    SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    // Opaque red, so that a picture drawn by mistake would leave an alpha of 255 where the test
    // expects 0.
    SDL_FillRect(red, nullptr, 0xffff0000);
    IMG_SavePNG(red, (temp.Path() / "secret.png").string().c_str());
    SDL_FreeSurface(red);
    const fs::path file = temp.Path() / "peek.svg";
    std::ofstream(file)
        << R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
        width="4" height="4"><image width="4" height="4" xlink:href="secret.png"/>
        <image width="4" height="4" xlink:href="file://)"
        << (temp.Path() / "secret.png").string() << R"("/></svg>)";
    std::string error;
    auto svg = SvgImage::Load(file.string(), error);
    // The references do not make the file fail to load; they just must not show.
    ASSERT_NE(svg, nullptr) << error;
    SDL_Surface* s = svg->Rasterise(1, error);
    // Getting no surface passes as well: the test only rules out a surface on which the picture
    // can be seen.
    if (s) {
        EXPECT_EQ(Pixel(s, 2, 2) >> 24, 0u) << "the referenced picture was drawn";
        SDL_FreeSurface(s);
    }
}

TEST(SvgImageTest, FaultsAreNamed) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The first drawing has neither width and height nor a viewBox to take a size from; the second
    // breaks off inside its first tag.
    const Case cases[] = {
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\" height=\"5\"/></svg>",
         "gives no size (set its width and height)"},
        {"<svg", "line 1: is not an XML document that can be read"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(SvgImage::Parse(c.text, error), nullptr);
        // Searching backwards from position 0 can only match at the very start, so this checks a
        // prefix and leaves the rest of the message free.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    std::string error;
    auto wide =
        SvgImage::Parse(R"(<svg xmlns="http://www.w3.org/2000/svg" width="5000" height="10"/>)", error);
    // The limit is on the pixels drawn, not on the size in units, so parsing succeeds. At scale 2
    // the width of 5000 becomes 10000, past 8192.
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->Rasterise(2, error), nullptr);
    EXPECT_EQ(error, "would be larger than 8192 pixels a side");
}

TEST(SvgImageTest, TheSpriteLoaderDrawsSvgFilesAndImageInfoMeasuresThem) {
    platform::test::TempFolder temp{"svg"};
    // Three things at once: an extension in capitals, a declaration and a comment ahead of the
    // root, and a size given only by the viewBox.
    const fs::path file = temp.Path() / "icon.SVG";
    std::ofstream(file) << R"(<?xml version="1.0"?>
<!-- a comment first -->
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 120 90"><circle cx="60" cy="45" r="40"/></svg>)";
    platform::Assets assets(temp.Path().string());
    platform::Sprite* sprite = assets.Load<platform::Sprite>("icon.SVG");
    ASSERT_NE(sprite, nullptr);
    // Drawn at the art's density: as many pixels a unit as every picture of the game.
    constexpr int ppu = static_cast<int>(platform::Sprite::DEFAULT_PIXELS_PER_UNIT);
    EXPECT_EQ(sprite->PixelWidth(), 120 * ppu);
    EXPECT_EQ(sprite->PixelHeight(), 90 * ppu);
    // Size stays in units, 120 by 90, while the pixel counts above are those units times ppu.
    EXPECT_EQ(sprite->Size(), (platform::Vector2{120, 90}));
    platform::ImageInfo info;
    std::string error;
    ASSERT_TRUE(platform::ImageInfo::Read(file.string(), info, error)) << error;
    // ImageInfo has to agree with the loader: it reports the pixels the sprite will have, not the
    // units written in the file.
    EXPECT_EQ(info.format, platform::ImageInfo::Format::SVG);
    EXPECT_EQ(info.width, 120 * ppu);
    EXPECT_EQ(info.height, 90 * ppu);
}

TEST(SvgImageTest, APictureDecoderReadsAnSvgAtTheScaleItIsDrawnAt) {
    platform::test::TempFolder temp{"svg"};
    const fs::path file = temp.Path() / "card.svg";
    std::ofstream(file) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">
        <rect width="40" height="20" fill="#00FF00"/></svg>)";
    // The scale is relative to this density: 1.0 gives 40 * ppu pixels across, 0.5 gives half of
    // that, and 2.0 is held to the same 40 * ppu as 1.0.
    constexpr int ppu = static_cast<int>(platform::Sprite::DEFAULT_PIXELS_PER_UNIT);
    struct Case {
        float scale;
        int width, height;
    };
    // Never above the art's own density, as with a PNG.
    for (const Case c :
         {Case{1.0f, 40 * ppu, 20 * ppu}, Case{0.5f, 20 * ppu, 10 * ppu}, Case{2.0f, 40 * ppu, 20 * ppu}}) {
        SCOPED_TRACE(c.scale);
        std::string error;
        SDL_Surface* s = platform::ReadSvgPixels(file.string(), c.scale, error);
        ASSERT_NE(s, nullptr) << error;
        EXPECT_EQ(s->w, c.width);
        EXPECT_EQ(s->h, c.height);
        EXPECT_EQ(Pixel(s, s->w / 2, s->h / 2), 0xff00ff00u);
        SDL_FreeSurface(s);
    }
    std::string error;
    EXPECT_EQ(platform::ReadSvgPixels((temp.Path() / "missing.svg").string(), 1.0f, error), nullptr);
    // The message does not name the file, so a caller that reports it has to add the path.
    EXPECT_EQ(error, "cannot be read");
}

}  // namespace
