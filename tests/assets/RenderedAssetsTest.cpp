#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "LoopMeasure.h"
#include "PatternParser.h"
#include "support/Files.h"

namespace quibblo::tools {
namespace {

namespace fs = std::filesystem;

const fs::path SOURCE = fs::path(QUIBBLO_SOURCE_DIR) / "assets";
const fs::path BUILT = fs::path(QUIBBLO_BUILD_DIR) / "assets";

using platform::test::ReadFile;

std::vector<fs::path> FilesUnder(const fs::path& root, const std::string& extension) {
    std::vector<fs::path> files;
    if (fs::exists(root)) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_regular_file() && entry.path().extension() == extension) {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Width and height from a PNG's header chunk.
std::pair<int, int> PngSize(const fs::path& path) {
    const std::string bytes = ReadFile(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) {
        return {0, 0};
    }
    const auto be32 = [&](std::size_t at) {
        return (static_cast<std::uint8_t>(bytes[at]) << 24) |
               (static_cast<std::uint8_t>(bytes[at + 1]) << 16) |
               (static_cast<std::uint8_t>(bytes[at + 2]) << 8) | static_cast<std::uint8_t>(bytes[at + 3]);
    };
    return {static_cast<int>(be32(16)), static_cast<int>(be32(20))};
}

// The performer id and loop of a pattern named pNN_loopL.txt; (0, 0) when the name is not of that form.
std::pair<int, int> PatternName(const std::string& file) {
    if (file.size() != 13 || file[0] != 'p' || file.compare(3, 5, "_loop") != 0 ||
        file.compare(9, 4, ".txt") != 0 || !std::isdigit(static_cast<unsigned char>(file[1])) ||
        !std::isdigit(static_cast<unsigned char>(file[2]))) {
        return {0, 0};
    }
    return {std::stoi(file.substr(1, 2)), file[8] - '0'};
}

// The value of a numeric attribute of an SVG's root element, or -1.
int SvgAttribute(const std::string& text, const std::string& name) {
    const std::size_t root = text.find("<svg");
    const std::size_t end = text.find('>', root);
    const std::size_t at = text.find(" " + name + "=\"", root);
    if (root == std::string::npos || at == std::string::npos || at > end) {
        return -1;
    }
    return std::stoi(text.substr(at + name.size() + 3));
}

// Every note pattern has its loop: one loop long to the sample, below full scale, at the shared loudness,
// joining itself without a click, and with a mouth envelope that covers it.
TEST(RenderedAssetsTest, EveryLoopIsFitToLoop) {
    const std::vector<fs::path> patterns = FilesUnder(SOURCE / "music", ".txt");
    ASSERT_FALSE(patterns.empty());
    for (const fs::path& source : patterns) {
        SCOPED_TRACE(source.string());
        const fs::path rel = fs::relative(source, SOURCE / "music");
        const fs::path flac = BUILT / "music" / fs::path(rel).replace_extension(".flac");
        const fs::path envelope = BUILT / "music" / fs::path(rel).replace_extension(".env.json");
        const NotePattern pattern = PatternParser::Parse(ReadFile(source), source.string());

        const LoopMeasurement m = LoopMeasure::MeasureFile(flac.string());
        EXPECT_EQ(m.sampleRate, 48000);
        EXPECT_EQ(m.channels, 2);
        EXPECT_EQ(m.frames, pattern.LoopSamples(48000));
        EXPECT_LT(m.truePeakDbtp, 0.0);
        EXPECT_NEAR(m.integratedLufs, QUIBBLO_LOUDNESS_TARGET, 1.0);
        EXPECT_LE(m.boundaryStep, 2.0 * m.nearbyStep + 1e-4);

        const auto json = nlohmann::json::parse(ReadFile(envelope));
        EXPECT_EQ(json.at("frameRate").get<int>(), 60);
        EXPECT_EQ(json.at("loopSamples").get<long long>(), m.frames);
        const auto values = json.at("values").get<std::vector<float>>();
        EXPECT_EQ(static_cast<long long>(values.size()), (m.frames + 799) / 800);
        ASSERT_FALSE(values.empty());
        EXPECT_FLOAT_EQ(*std::max_element(values.begin(), values.end()), 1.0f);
        EXPECT_GE(*std::min_element(values.begin(), values.end()), 0.0f);
    }
}

// Every performer of a stage has both loops, its combos' bonus loops (bonus/comboN) are the only other
// loops, and loops of one stage share one length.
TEST(RenderedAssetsTest, StagesHaveTwoLoopsPerPerformerOfOneLength) {
    for (const auto& stage : fs::directory_iterator(SOURCE / "music")) {
        if (!stage.is_directory()) {
            continue;
        }
        SCOPED_TRACE(stage.path().string());
        std::vector<int> count(21, 0);
        long long length = -1;
        for (const fs::path& source : FilesUnder(stage.path(), ".txt")) {
            const std::string file = source.filename().string();
            if (source.parent_path().filename() == "bonus") {
                EXPECT_EQ(file.rfind("combo", 0), 0u) << file;
            } else {
                const auto [id, loop] = PatternName(file);
                ASSERT_TRUE(id >= 1 && id <= 20 && (loop == 1 || loop == 2)) << file;
                ++count[static_cast<std::size_t>(id)];
            }
            const long long frames =
                PatternParser::Parse(ReadFile(source), source.string()).LoopSamples(48000);
            if (length < 0) {
                length = frames;
            }
            EXPECT_EQ(frames, length) << file;
        }
        for (int id = 1; id <= 20; ++id) {
            EXPECT_EQ(count[static_cast<std::size_t>(id)], 2) << "performer " << id;
        }
    }
}

// Each hand-drawn SVG is rasterised at its reference size, a pixel a unit of the canvas; the menu's cards
// have each stage's first background at the card's size.
TEST(RenderedAssetsTest, DrawingsAreRasterisedAtTheirReferenceSize) {
    const std::vector<fs::path> svgs = FilesUnder(SOURCE / "art", ".svg");
    ASSERT_FALSE(svgs.empty());
    for (const fs::path& svg : svgs) {
        SCOPED_TRACE(svg.string());
        const std::string text = ReadFile(svg);
        const int width = SvgAttribute(text, "width");
        const int height = SvgAttribute(text, "height");
        ASSERT_GT(width, 0);
        ASSERT_GT(height, 0);
        const fs::path png =
            BUILT / "art" / fs::path(fs::relative(svg, SOURCE / "art")).replace_extension(".png");
        EXPECT_EQ(PngSize(png), std::make_pair(width, height));
    }
    for (const char* stage : {"stage1", "stage2", "stage4"})
        EXPECT_EQ(PngSize(BUILT / "art/menu/cards" / (std::string(stage) + ".png")), std::make_pair(412, 232))
            << stage;
}

// Every character of a look book has all its layers at one size, so that they stack, and every performer
// has its icon in both looks.
TEST(RenderedAssetsTest, CharactersHaveEveryLayerAndEveryPerformerAnIcon) {
    const std::vector<std::string> layers{"body",         "eyes",       "eyes_closed", "pupils",
                                          "mouth_closed", "mouth_open", "accessory"};
    int books = 0;
    for (const auto& stage : fs::directory_iterator(SOURCE / "art")) {
        const fs::path book = stage.path() / "looks.txt";
        if (!fs::exists(book)) {
            continue;
        }
        ++books;
        const fs::path out = BUILT / "art" / stage.path().filename();
        int performers = 0;
        bool idle = false;
        for (const std::string& line : platform::test::ReadLines(book)) {
            std::istringstream words(line);
            std::string keyword;
            std::string name;
            if (!(words >> keyword >> name) || keyword != "character") {
                continue;
            }
            SCOPED_TRACE(stage.path().filename().string() + "/" + name);
            for (const std::string& layer : layers) {
                EXPECT_EQ(PngSize(out / "characters" / name / (layer + ".png")), std::make_pair(200, 300))
                    << layer;
            }
            if (name == "idle") {
                idle = true;
                EXPECT_EQ(PngSize(out / "characters/idle/highlight.png"), std::make_pair(200, 300));
            } else {
                ++performers;
                EXPECT_EQ(PngSize(out / "icons" / ("icon_" + name + ".png")), std::make_pair(120, 120));
                EXPECT_EQ(PngSize(out / "icons" / ("icon_" + name + "_disabled.png")),
                          std::make_pair(120, 120));
            }
        }
        EXPECT_TRUE(idle) << book;
        EXPECT_EQ(performers, 20) << book;
        EXPECT_EQ(PngSize(out / "icons/icon_horror.png"), std::make_pair(120, 120));
    }
    EXPECT_GT(books, 0);
}

TEST(RenderedAssetsTest, FontsAndTemplatesAreCopied) {
    for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        EXPECT_GT(fs::file_size(BUILT / "fonts" / font), 100000u) << font;
    }
    for (const fs::path& json : FilesUnder(SOURCE, ".json")) {
        if (fs::relative(json, SOURCE).begin()->string() == "packs")
            continue;  // a pack's sources are built into a pack of their own, beside the assets
        const fs::path copy = BUILT / fs::relative(json, SOURCE);
        EXPECT_EQ(ReadFile(copy), ReadFile(json)) << json;
    }
}

}  // namespace
}  // namespace quibblo::tools
