// The loop groups told apart without colour, as a red-green colour-blind player must: on every stage the
// four groups' icons have badges of four different shapes, every icon of a group has its group's badge,
// and the icons of a group differ by their number. And the simulation the screenshots are checked with,
// scripts/colour-blind.sh, does make red and green alike.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An icon's look: where it is opaque (its badge's outline) and its colours turned to lightness.
struct Icon {
    int width = 0, height = 0;
    std::vector<bool> opaque;
    std::vector<float> lightness;
};

Icon Load(const fs::path& png) {
    Icon icon;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded)
        return icon;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    icon.width = s->w;
    icon.height = s->h;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
            icon.opaque.push_back(p[3] > 128);
            icon.lightness.push_back((0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / 255.0f);
        }
    SDL_FreeSurface(s);
    return icon;
}

// How much two silhouettes overlap: their shared opaque area over their joined one.
double Overlap(const Icon& a, const Icon& b) {
    int both = 0, either = 0;
    for (std::size_t i = 0; i < a.opaque.size() && i < b.opaque.size(); ++i) {
        both += a.opaque[i] && b.opaque[i];
        either += a.opaque[i] || b.opaque[i];
    }
    return either ? static_cast<double>(both) / either : 1.0;
}

// The share of the badge where the two icons' lightness differs (the pictogram's and the number's strokes).
double Differs(const Icon& a, const Icon& b) {
    int differ = 0, inside = 0;
    for (std::size_t i = 0; i < a.opaque.size() && i < b.opaque.size(); ++i) {
        if (!(a.opaque[i] && b.opaque[i]))
            continue;
        ++inside;
        differ += std::fabs(a.lightness[i] - b.lightness[i]) > 0.25f;
    }
    return inside ? static_cast<double>(differ) / inside : 0.0;
}

// The share of their joined area where two icons look different without colour: one is there and the
// other is not (the badges' shapes), or both are there in a different lightness (the pictograms).
double Apart(const Icon& a, const Icon& b) {
    int apart = 0, either = 0;
    for (std::size_t i = 0; i < a.opaque.size() && i < b.opaque.size(); ++i) {
        if (!(a.opaque[i] || b.opaque[i]))
            continue;
        ++either;
        apart += a.opaque[i] != b.opaque[i] || std::fabs(a.lightness[i] - b.lightness[i]) > 0.25f;
    }
    return either ? static_cast<double>(apart) / either : 0.0;
}

fs::path IconFile(int stage, int performer) {
    char name[32];
    std::snprintf(name, sizeof name, "icon_p%02d.png", performer);
    return fs::path(QUIBBLO_BUILD_DIR) / "assets" / "art" / ("stage" + std::to_string(stage)) / "icons" /
           name;
}

TEST(IconShapesTest, TheFourLoopGroupsDifferInShapeAndEachIconByItsNumber) {
    const char* groups[] = {"beats", "effects", "melodies", "voices"};
    for (int stage : {1, 2, 4}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        std::vector<std::vector<Icon>> icons(4);
        for (int g = 0; g < 4; ++g)
            for (int k = 1; k <= 5; ++k) {
                const int performer = g * 5 + k;
                if (stage == 2 && performer == 20)
                    continue;  // the horror performer's icon is the horror icon
                icons[g].push_back(Load(IconFile(stage, performer)));
                ASSERT_GT(icons[g].back().width, 0) << IconFile(stage, performer);
            }
        for (int a = 0; a < 4; ++a) {
            for (int b = a + 1; b < 4; ++b) {
                EXPECT_LT(Overlap(icons[a][0], icons[b][0]), 0.95) << groups[a] << " and " << groups[b];
                // Between groups a fifth or more of the icon looks different (0.21 to 0.35 today); within a
                // group only the number does.
                EXPECT_GT(Apart(icons[a][0], icons[b][0]), 0.15) << groups[a] << " and " << groups[b];
            }
            for (std::size_t k = 1; k < icons[a].size(); ++k) {
                EXPECT_GT(Overlap(icons[a][0], icons[a][k]), 0.97) << groups[a] << " share one badge";
                EXPECT_GT(Differs(icons[a][0], icons[a][k]), 0.005)
                    << groups[a] << " " << k + 1 << "'s number";
            }
        }
    }
}

TEST(IconShapesTest, TheColourBlindSimulationMakesRedAndGreenAlike) {
    if (std::system("command -v convert > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is not installed (scripts/setup.sh installs it)";
    const fs::path dir = fs::temp_directory_path() / ("quibblo-colour-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string in = (dir / "in.png").string(), out = (dir / "out.png").string();
    ASSERT_EQ(std::system(("convert -size 1x1 xc:'#E4572E' xc:'#1FA187' xc:'#2E5BFF' +append " + in).c_str()),
              0);
    ASSERT_EQ(
        std::system((std::string(QUIBBLO_SOURCE_DIR) + "/scripts/colour-blind.sh " + in + " " + out).c_str()),
        0);
    SDL_Surface* loaded = IMG_Load(out.c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    auto at = [&](int x) {
        const auto* p = static_cast<const Uint8*>(s->pixels) + x * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    auto hueAngle = [](const std::vector<int>& c) {
        return std::atan2(std::sqrt(3.0) * (c[1] - c[2]), 2.0 * c[0] - c[1] - c[2]) * 180 / M_PI;
    };
    const double red = hueAngle(at(0)), green = hueAngle(at(1)), blue = hueAngle(at(2));
    SDL_FreeSurface(s);
    fs::remove_all(dir);
    // Stage 1's beats orange-red and melodies green come out of one hue; blue stays far from them.
    EXPECT_LT(std::fabs(red - green), 30) << red << " " << green;
    EXPECT_GT(std::fabs(blue - red), 90) << blue << " " << red;
}

}  // namespace
