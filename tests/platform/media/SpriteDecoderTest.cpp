// A picture slow to draw never holds the game up: past the decoder's time limit it is left behind and
// shown as missing, with one error line, while the pictures after it are decoded by the worker that takes
// its place; and a sprite that goes while its drawing runs does not wait for it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/media/Sprite.h"
#include "platform/media/SpriteDecoder.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::Sprite;
using platform::SpriteDecoder;

// Within every limit of the measure, and still about a second and a half to draw: 600 translucent
// squares, each drawn apart at 2048x2048 and composited.
fs::path WriteSlowSvg(const fs::path& folder) {
    const fs::path path = folder / "slow.svg";
    std::ofstream out(path);
    out << R"(<svg xmlns="http://www.w3.org/2000/svg" width="2048" height="2048">)"
        << "\n";
    for (int i = 0; i < 600; ++i)
        out << "<rect x=\"" << i % 500 << "\" y=\"" << i * 7 % 500
            << R"(" width="1500" height="1500" fill="#3080C0" opacity="0.5"/>)"
            << "\n";
    out << "</svg>\n";
    return path;
}

fs::path WriteQuickSvg(const fs::path& folder) {
    const fs::path path = folder / "quick.svg";
    std::ofstream(path) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">)"
                        << R"(<rect width="8" height="8" fill="#F26B5B"/></svg>)";
    return path;
}

TEST(SpriteDecoderTest, ADrawingPastTheTimeLimitIsLeftBehindAndShownAsMissing) {
    platform::test::TempFolder temp{"decoder"};
    platform::LogCapture log;
    SpriteDecoder decoder(1, 0.1);
    Sprite slow(WriteSlowSvg(temp.Path()).string(), 2048, 2048, &decoder);
    Sprite quick(WriteQuickSvg(temp.Path()).string(), 8, 8, &decoder);
    slow.Request(true);
    quick.Request(true);  // behind the slow one, on the one worker there is
    slow.WaitDecoded();
    EXPECT_TRUE(slow.IsDecoded());
    EXPECT_EQ(slow.Surface(), nullptr);
    EXPECT_EQ(decoder.LeftBehind(), 1);
    quick.WaitDecoded();
    ASSERT_NE(quick.Surface(), nullptr) << "the worker that took the left one's place decodes the rest";
    EXPECT_EQ(quick.Surface()->w, 8);

    // Drawn, it is missing, with one error line however often it is met.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    EXPECT_EQ(slow.GetTexture(renderer), nullptr);
    EXPECT_EQ(slow.GetTexture(renderer), nullptr);
    EXPECT_NE(quick.GetTexture(renderer), nullptr);
    const std::vector<std::string> errors = log.Texts(platform::LogLevel::ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Sprite: cannot load \"" + (temp.Path() / "slow.svg").string() +
                             "\": was not drawn within 0.1 s: shown as missing");
    Sprite::ReleaseTextures(renderer);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

TEST(SpriteDecoderTest, ASpriteThatGoesWhileItIsDrawnWaitsForNoDrawing) {
    platform::test::TempFolder temp{"decoder"};
    SpriteDecoder decoder(1, 60);
    const fs::path slowFile = WriteSlowSvg(temp.Path());
    {
        Sprite slow(slowFile.string(), 2048, 2048, &decoder);
        slow.Request(true);
        while (decoder.Queued() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Waited for, the drawing would have ended as any other; it was left to end on its own.
    EXPECT_EQ(decoder.LeftBehind(), 1);
    Sprite quick(WriteQuickSvg(temp.Path()).string(), 8, 8, &decoder);
    quick.Request(true);
    quick.WaitDecoded();
    EXPECT_NE(quick.Surface(), nullptr);
}

}  // namespace
