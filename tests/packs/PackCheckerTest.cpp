// Checking a stage pack before it is offered: the fixture pack passes as a folder and as a zip of its
// folder, and every broken or hostile pack of the table gives its report line, names the file and the
// field, and is refused unless its fault is only a warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "packs/BrokenPacks.h"
#include "packs/PackChecker.h"
#include "packs/PackReport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoder.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using packtest::PackFixture;

// GoogleTest builds a new object for every test, so reports do not mix. The order of the members
// matters: checker takes its work folder from temp, so temp must be declared before it.
class PackCheckerTest : public ::testing::Test {
protected:
    platform::test::TempFolder temp{"packs"};
    // The work folder lies apart from packs/, where the tests put their packs, so a path tells a
    // checker's copy from an original.
    quibblo::PackChecker checker{packtest::RATE, temp.Path() / "work"};
    quibblo::PackReport report;

    // The whole report as text, one line an entry, for failure messages and the printout of the
    // table's cases.
    std::string Lines() const {
        std::string all;
        for (const quibblo::PackReport::Line& l : report.Lines())
            all += (l.error ? "error: " : "warning: ") + l.text + "\n";
        return all;
    }
};

TEST_F(PackCheckerTest, TheFixturePacksAFolderAndAZipOfItsFolder) {
    PackFixture folder(temp.Path() / "packs" / "tones");
    std::optional<quibblo::StagePack> pack = checker.Check(folder.folder, report);
    ASSERT_TRUE(pack) << Lines();
    EXPECT_TRUE(report.Lines().empty()) << Lines();
    EXPECT_EQ(pack->manifest.name, "Test Tones");
    EXPECT_EQ(pack->loopFrames, packtest::LOOP_FRAMES);
    ASSERT_EQ(pack->performers.size(), 2u);
    // The checker gives resolved paths, so the expected one is made canonical too; otherwise a
    // temp folder reached through a link would fail the comparison.
    EXPECT_EQ(pack->performers[0].loops[0].file, fs::canonical(folder.folder / "loops/kick_a.wav").string());
    EXPECT_EQ(pack->performers[0].art[quibblo::StagePack::BODY],
              fs::canonical(folder.folder / "characters/kick/body.svg").string());
    // A layer that is not there is an empty string, not an error.
    EXPECT_TRUE(pack->performers[1].art[quibblo::StagePack::ACCESSORY].empty()) << "an accessory is optional";
    EXPECT_TRUE(pack->idle[quibblo::StagePack::HIGHLIGHT].empty());
    // 60 mouth values a second, each loop measured on its own.
    EXPECT_EQ(pack->performers[1].loops[0].mouth.size(), 120u);
    EXPECT_GT(*std::max_element(pack->performers[1].loops[0].mouth.begin(),
                                pack->performers[1].loops[0].mouth.end()),
              0.9f);

    // A second pack, because Zip deletes the folder it packs.
    PackFixture zipped(temp.Path() / "packs" / "tones-zipped");
    const fs::path zip = zipped.Zip("Test Tones/");  // a zip of the pack's folder
    // A report of its own keeps the error count to the zip alone.
    quibblo::PackReport zipReport;
    std::optional<quibblo::StagePack> unzipped = checker.Check(zip, zipReport);
    ASSERT_TRUE(unzipped);
    EXPECT_EQ(zipReport.Errors(), 0);
    // The label is the archive's file name; the name in the manifest is separate.
    EXPECT_EQ(unzipped->label, "tones-zipped.zip");
    EXPECT_EQ(unzipped->manifest.name, "Test Tones");
    // rfind with position 0 matches at the start or not at all, so this asks whether the path
    // begins with the work folder.
    EXPECT_EQ(unzipped->performers[0].loops[0].file.rfind((temp.Path() / "work").string(), 0), 0u)
        << "a zip is played from its unpacked copy in the work folder";
}

// A pack's names are drawn on its menu card: a bidirectional override or isolate in them, which would turn
// the card's text around, is left out, and a name that holds nothing else is an empty one.
TEST_F(PackCheckerTest, ANamesBidirectionalControlsAreLeftOut) {
    PackFixture fixture(temp.Path() / "packs" / "turned");
    fixture.manifest["name"] = "Test \u202eseno\u202c";
    fixture.manifest["author"] = "\u2067The tests\u2069";
    fixture.manifest["groups"][0]["name"] = "Drums\u200f";
    fixture.WriteManifest();
    std::optional<quibblo::StagePack> pack = checker.Check(fixture.folder, report);
    ASSERT_TRUE(pack) << Lines();
    EXPECT_EQ(pack->manifest.name, "Test seno");
    EXPECT_EQ(pack->manifest.author, "The tests");
    EXPECT_EQ(pack->manifest.groups[0].name, "Drums");

    fixture.manifest["name"] = "\u202e\u2066";
    fixture.WriteManifest();
    quibblo::PackReport empty;
    EXPECT_FALSE(checker.Check(fixture.folder, empty));
    ASSERT_FALSE(empty.Lines().empty());
    EXPECT_NE(empty.Lines()[0].text.find("pack.json: name: "), std::string::npos) << empty.Lines()[0].text;
    EXPECT_NE(empty.Lines()[0].text.find("is empty"), std::string::npos) << empty.Lines()[0].text;
}

// Joins the fixture to the table: every row runs with its own temp folder, checker and report.
class BrokenPackTest : public PackCheckerTest, public ::testing::WithParamInterface<packtest::BrokenPack> {};

TEST_P(BrokenPackTest, GivesItsReportLine) {
    const packtest::BrokenPack& c = GetParam();
    PackFixture fixture(temp.Path() / "packs" / c.name);
    // The returned path is the one to check: for the zip cases fixture.folder is gone by now.
    const fs::path path = c.make(fixture);
    std::optional<quibblo::StagePack> pack = checker.Check(path, report);
    // The returned pack and the report's own verdict must agree with the row.
    EXPECT_EQ(pack.has_value(), c.playable) << Lines();
    EXPECT_EQ(report.Playable(), c.playable) << Lines();
    const auto& lines = report.Lines();
    // One fault may bring further lines, so any matching one will do. Its severity must fit as
    // well: a playable row such as loop-1-percent-long needs l.error to be false.
    const bool found = std::any_of(lines.begin(), lines.end(), [&](const quibblo::PackReport::Line& l) {
        return l.text.rfind(c.line, 0) == 0 && l.error != c.playable;
    });
    EXPECT_TRUE(found) << "expected " << (c.playable ? "a warning" : "an error") << " beginning \"" << c.line
                       << "\", got:\n"
                       << Lines();
    // Printed on success too, so the wording can be read in the test's output. Lines() ends its
    // own lines, so the format has no newline.
    std::printf("%-22s %s", c.name, Lines().c_str());
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenPackTest, ::testing::ValuesIn(packtest::BrokenPacks()),
                         [](const ::testing::TestParamInfo<packtest::BrokenPack>& info) {
                             // GoogleTest takes letters, digits and underscores in a parameter's
                             // name, so zip-bomb becomes zip_bomb.
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(PackCheckerTest, AHostileZipWritesNothingOutsideItsFolder) {
    PackFixture fixture(temp.Path() / "packs" / "climber");
    const fs::path zip = fixture.Zip("", {{"../../evil.txt", "out of the pack"}});
    EXPECT_FALSE(checker.Check(zip, report));
    // Refusal alone would not show that nothing was written first, so the whole temp folder is
    // searched, packs/ and work/ included.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(temp.Path()))
        EXPECT_NE(e.path().filename(), "evil.txt") << e.path();
}

TEST_F(PackCheckerTest, ALoopCloseToOneLoopPlaysAsACopyFittedToIt) {
    PackFixture fixture(temp.Path() / "packs" / "near");
    // 94560 frames, 1.970 s: 1.5% short, between the table's 1% that plays and its 3% that does
    // not.
    packtest::WriteLoop(fixture.folder / "loops/kick_a.wav", packtest::LOOP_FRAMES * 985 / 1000,
                        SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    packtest::WriteLoop(fixture.folder / "loops/hum_b.flac", packtest::LOOP_FRAMES + 40,
                        SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    std::optional<quibblo::StagePack> pack = checker.Check(fixture.folder, report);
    ASSERT_TRUE(pack) << Lines();
    // The one warning is for kick_a.wav.
    EXPECT_EQ(report.Warnings(), 1) << "40 frames (0.8 ms) long is within a millisecond: no warning\n"
                                    << Lines();
    const std::string fitted = pack->performers[0].loops[0].file;
    EXPECT_EQ(fs::path(fitted).extension(), ".wav");
    EXPECT_NE(fitted.find((temp.Path() / "work").string()), std::string::npos)
        << "never written into the pack";
    platform::AudioClip clip;
    ASSERT_TRUE(platform::AudioDecoder::DecodeFile(fitted, packtest::RATE, clip));
    EXPECT_EQ(clip.Frames(), packtest::LOOP_FRAMES);
    // Samples are interleaved in stereo, so this index, 191998, is the last frame's first channel.
    // The source ended at frame 94560, which leaves 1440 frames of padding.
    EXPECT_EQ(clip.Data()[2 * (packtest::LOOP_FRAMES - 1)], 0.0f) << "padded with silence";
    // The loop within the tolerance plays from the pack's own file, with no fitted copy.
    EXPECT_EQ(pack->performers[1].loops[1].file, fs::canonical(fixture.folder / "loops/hum_b.flac").string());
}

// The RMS of one channel of interleaved samples.
double Rms(const float* samples, std::int64_t frames, int channels, int channel) {
    double sum = 0;
    for (std::int64_t i = 0; i < frames; ++i) {
        const double v = samples[i * channels + channel];
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(frames));
}

// A mono loop in every format a pack takes, one loop long or fitted to it: the checker reads only what the
// decoded clip holds, and the loop plays on both sides at -3 dB, at its own speed and one loop long.
struct MonoCase {
    const char* file;
    int format;
    std::int64_t frames;
    double tolerance;  // dB: lossy codecs only come close
};

class MonoLoopTest : public PackCheckerTest, public ::testing::WithParamInterface<MonoCase> {};

TEST_P(MonoLoopTest, PlaysOnBothSidesAtMinusThreeDecibelsOneLoopLong) {
    const MonoCase& c = GetParam();
    PackFixture fixture(temp.Path() / "packs" / "mono");
    const std::string relative = std::string("loops/") + c.file;
    packtest::WriteLoop(fixture.folder / relative, c.frames, c.format, packtest::RATE, 1);
    fixture.manifest["performers"][0]["loops"][0] = relative;
    fixture.WriteManifest();
    platform::AudioClip source;
    ASSERT_TRUE(
        platform::AudioDecoder::DecodeFile((fixture.folder / relative).string(), packtest::RATE, source));
    ASSERT_EQ(source.Channels(), 1);

    std::optional<quibblo::StagePack> pack = checker.Check(fixture.folder, report);
    ASSERT_TRUE(pack) << Lines();
    EXPECT_EQ(report.Warnings(), c.frames == packtest::LOOP_FRAMES ? 0 : 1) << Lines();
    platform::AudioClip played;
    ASSERT_TRUE(platform::AudioDecoder::DecodeFile(pack->performers[0].loops[0].file, packtest::RATE, played))
        << played.Error();
    ASSERT_EQ(played.Channels(), 2) << "played in the mixer's layout";
    EXPECT_EQ(played.Frames(), packtest::LOOP_FRAMES);
    const std::int64_t common = std::min(source.Frames(), played.Frames());
    const double want = 20 * std::log10(Rms(source.Data(), common, 1, 0)) - 3.0103;
    for (int side = 0; side < 2; ++side)
        EXPECT_NEAR(20 * std::log10(Rms(played.Data(), common, 2, side)), want, c.tolerance) << side;
    // The same samples on both sides, at the source's speed: frame i is the source's frame i.
    for (std::int64_t i = 0; i < common; i += 997) {
        ASSERT_EQ(played.Data()[2 * i], played.Data()[2 * i + 1]) << i;
        ASSERT_NEAR(played.Data()[2 * i], source.Data()[i] * 0.70710678f, 1e-5f) << i;
    }
    // The mouth moves with the loop as it is heard.
    ASSERT_EQ(pack->performers[0].loops[0].mouth.size(), 120u);
    EXPECT_GT(*std::max_element(pack->performers[0].loops[0].mouth.begin(),
                                pack->performers[0].loops[0].mouth.end()),
              0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, MonoLoopTest,
    ::testing::Values(
        MonoCase{"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, packtest::LOOP_FRAMES, 0.01},
        MonoCase{"mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, packtest::LOOP_FRAMES, 0.01},
        MonoCase{"mono.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, packtest::LOOP_FRAMES, 0.1},
        // 1% long: trimmed to one loop.
        MonoCase{"long.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, packtest::LOOP_FRAMES * 101 / 100, 0.01},
        // 1.5% short: padded with silence (the RMS is taken over the source's frames).
        MonoCase{"short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, packtest::LOOP_FRAMES * 985 / 1000, 0.01}),
    [](const ::testing::TestParamInfo<MonoCase>& info) {
        std::string name = info.param.file;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

}  // namespace
