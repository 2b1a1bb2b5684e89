// A pack's art is measured before it is drawn: the backgrounds that would take gigabytes or minutes (a
// 30000x30000 PNG in a data URI, a turbulence of a billion octaves, thousands of blurred shapes, a hundred
// thousand translucent rectangles) are refused by the check, in the game and by --check-pack, with the
// file and the element named; an embedded picture within the limits plays, counted against the budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "packs/PackChecker.h"
#include "packs/PackFixture.h"
#include "packs/PackReport.h"
#include "support/Files.h"
#include "support/GameRun.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using packtest::PackFixture;

// Packs three bytes at a time into the low 24 bits of `v` and writes them as four digits of 6
// bits. A last group of one or two bytes is filled up with "=": "Man" gives "TWFu", "M" alone
// "TQ==". Empty input gives an empty string.
std::string Base64(const std::string& bytes) {
    static const char* ABC = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Through unsigned char, since a plain char may be negative from 0x80 up and would set the
        // bits above the 24.
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 2]);
        // Needs no mask: `v` is below 2^24, so the shift leaves at most 63.
        out += ABC[v >> 18];
        out += ABC[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? ABC[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? ABC[v & 63] : '=';
    }
    return out;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A real PNG of w x h pixels as a data URI.
std::string PngDataUri(const fs::path& scratch, std::uint32_t w, std::uint32_t h) {
    // The file is only a stopover: it is written, read back as bytes and overwritten by the next
    // picture made at the same path.
    packtest::WriteHugePng(scratch, w, h);
    return "data:image/png;base64," + Base64(platform::test::ReadFile(scratch));
}

std::string Background(const std::string& body) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
           R"(width="1920" height="1080">)"
           "\n" +
           body + "\n</svg>\n";
}

struct ArtCase {
    const char* name;
    /// The background's text; `scratch` is a file the case may write and read back.
    std::string (*background)(const fs::path& scratch);
    const char* line;  // the error line's start
};

// The lambdas capture nothing, which lets them convert to the plain function pointer in ArtCase.
const ArtCase ART_CASES[] = {
    {"huge-embedded-png",
     [](const fs::path& scratch) {
         return Background(R"(<image width="1920" height="1080" xlink:href=")" +
                           PngDataUri(scratch, 30000, 30000) + "\"/>");
     },
     "backgrounds/bg.svg: backgrounds/0: line 2, <image>: embeds a picture of 30000x30000 pixels"},
    {"turbulence",
     [](const fs::path&) {
         return Background(
             "<defs>\n<filter id=\"noise\"><feTurbulence baseFrequency=\"0.02\" numOctaves=\"1000000000\"/>"
             "</filter></defs>\n<rect width=\"1920\" height=\"1080\" filter=\"url(#noise)\"/>");
     },
     "backgrounds/bg.svg: backgrounds/0: line 3, <filter>: a filter"},
    {"blurred-shapes",
     [](const fs::path&) {
         std::string shapes;
         for (int i = 0; i < 5000; ++i)
             shapes += "<circle cx=\"" + std::to_string(i % 1920) + "\" cy=\"" + std::to_string(i % 1080) +
                       "\" r=\"300\" fill=\"#F26B5B\" style=\"filter: blur(40px)\"/>\n";
         return Background(shapes);
     },
     "backgrounds/bg.svg: backgrounds/0: line 2, <circle>: a filter"},
    {"translucent-rectangles",
     [](const fs::path&) {
         return Background(Repeat(R"(<rect width="1900" height="1000" fill="#3FB8AF" fill-opacity="0.01"/>)"
                                  "\n",
                                  100000));
     },
     "backgrounds/bg.svg: backgrounds/0: line 10001, <rect>: more than 10000 elements"},
};

class PackArtTest : public ::testing::Test {
protected:
    /// A fresh fixture pack named `name` whose background is the SVG `text`.
    fs::path PackWithBackground(const std::string& name, const std::string& text) {
        // The files outlive `pack`: they lie in the test's temporary folder, so the returned path
        // can still be checked.
        PackFixture pack(temp.Path() / "packs" / name);
        std::ofstream(pack.folder / "backgrounds/bg.svg") << text;
        // Replaces the fixture's own list with an array of one, which makes the SVG backgrounds/0
        // in the report.
        pack.manifest["backgrounds"] = {"backgrounds/bg.svg"};
        pack.WriteManifest();
        return pack.folder;
    }
    // The report as text for failure messages, with each line's severity in front.
    std::string Lines() const {
        std::string all;
        for (const quibblo::PackReport::Line& l : report.Lines())
            all += (l.error ? "error: " : "warning: ") + l.text + "\n";
        return all;
    }

    // Declared before the checker, whose work folder is inside it: members are made in this order
    // and destroyed in reverse.
    platform::test::TempFolder temp{"pack-art"};
    quibblo::PackChecker checker{packtest::RATE, temp.Path() / "work"};
    quibblo::PackReport report;
};

TEST_F(PackArtTest, ArtThatWouldTakeGigabytesOrMinutesIsRefusedNamingTheFileAndTheElement) {
    for (const ArtCase& c : ART_CASES) {
        SCOPED_TRACE(c.name);
        // The checker is shared by the cases but the report is not, so an earlier case's error
        // cannot pass for this one's.
        report = quibblo::PackReport();
        const fs::path pack = PackWithBackground(c.name, c.background(temp.Path() / "scratch.png"));
        EXPECT_FALSE(checker.Check(pack, report));
        const auto& lines = report.Lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const auto& l) { return l.error && l.text.rfind(c.line, 0) == 0; }))
            << "expected an error beginning \"" << c.line << "\", got:\n"
            << Lines();
    }
}

TEST_F(PackArtTest, AnEmbeddedPictureWithinTheLimitsPlaysCountedAgainstTheBudget) {
    const std::string plain = Background(R"(<rect width="1920" height="1080" fill="#14203280"/>)");
    std::optional<quibblo::StagePack> without = checker.Check(PackWithBackground("plain", plain), report);
    ASSERT_TRUE(without) << Lines();
    const std::string embedded =
        Background(R"(<rect width="1920" height="1080" fill="#14203280"/><image width="400" height="300" )"
                   R"(xlink:href=")" +
                   PngDataUri(temp.Path() / "scratch.png", 400, 300) +
                   R"("/><image xlink:href="../../secret.png" width="4" height="4"/>)");
    // The count of lines further down must be of this check alone.
    report = quibblo::PackReport();
    std::optional<quibblo::StagePack> with = checker.Check(PackWithBackground("embedded", embedded), report);
    ASSERT_TRUE(with) << Lines();
    // Both packs differ only in their background, so the rest cancels out. What remains is the
    // embedded picture at four bytes a pixel, 480,000 bytes; the picture named by a path adds
    // nothing.
    EXPECT_EQ(with->decodedBytes - without->decodedBytes, 400u * 300 * 4);
    // A picture named by a path is not drawn, which the author is told.
    ASSERT_EQ(report.Lines().size(), 1u) << Lines();
    EXPECT_FALSE(report.Lines()[0].error);
    EXPECT_EQ(report.Lines()[0].text.rfind(
                  "backgrounds/bg.svg: backgrounds/0: line 2, <image>: \"../../secret.png\" is not drawn", 0),
              0u)
        << Lines();
}

TEST_F(PackArtTest, CheckPackNamesTheFileAndTheElement) {
    platform::test::GameRun run{"pack-art"};
    for (const ArtCase& c : ART_CASES) {
        SCOPED_TRACE(c.name);
        const fs::path pack = PackWithBackground(c.name, c.background(temp.Path() / "scratch.png"));
        // The same table through the program itself, where an unplayable pack shows in the exit
        // status.
        EXPECT_EQ(run.Run("--check-pack " + pack.string()), 1);
        const std::string out = run.Output();
        EXPECT_NE(out.find(std::string("error: ") + c.line), std::string::npos) << out;
        // Stricter than the test on the checker: the case's error must be the only line of its
        // kind, with no warning beside it.
        EXPECT_NE(out.find(pack.string() + ": 1 error, no warnings: not playable"), std::string::npos) << out;
    }
}

}  // namespace
