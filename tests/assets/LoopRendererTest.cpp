#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "LoopMeasure.h"
#include "LoopRenderer.h"
#include "MouthEnvelope.h"
#include "PatternParser.h"

namespace quibblo::tools {
namespace {

TEST(LoopRendererTest, WrapTailFoldsEveryLaterLoopOntoTheFirst) {
    // Three frames of stereo loop, then one and a half loops of tail.
    std::vector<float> audio{1, 2, 3, 4, 5, 6, 10, 20, 30, 40, 50, 60, 100, 200, 300, 400};
    LoopRenderer::WrapTail(audio, 3, 2);
    EXPECT_EQ(audio, (std::vector<float>{111, 222, 333, 444, 55, 66}));
}

// A held choir note with a long reverb that is still ringing when the loop ends: after folding, the
// loop's last frame leads into its first without a jump.
TEST(LoopRendererTest, RenderedLoopIsOneLoopLongAndJoinsItselfWithoutAClick) {
    if (!std::filesystem::exists(QUIBBLO_SOUND_FONT)) {
        GTEST_SKIP() << "no sound font at " << QUIBBLO_SOUND_FONT;
    }
    const NotePattern pattern = PatternParser::Parse(
        "tempo 120\nbeats 4\ntrack choir\nprogram 52\nreverb 127\nswell 0.2 40\nvibrato 20 5 0.5\n"
        "note 0 1 C4 100\nnote 2.5 1.5 G4 110\n",
        "test.txt");
    const RenderedLoop loop = LoopRenderer(QUIBBLO_SOUND_FONT, 48000).Render(pattern);
    ASSERT_EQ(loop.frames, 96000);
    ASSERT_EQ(loop.samples.size(), 192000u);
    const LoopMeasurement m = LoopMeasure::Measure(loop.samples, 2, 48000);
    // The note is released right at the loop's end, so the start of the loop carries its ringing.
    EXPECT_GT(std::fabs(loop.samples[0]) + std::fabs(loop.samples[1]), 1e-5f);
    EXPECT_LE(m.boundaryStep, 2.0 * m.nearbyStep + 1e-4);
    EXPECT_TRUE(std::isfinite(m.integratedLufs));
}

TEST(LoopRendererTest, MissingInstrumentIsReported) {
    if (!std::filesystem::exists(QUIBBLO_SOUND_FONT)) {
        GTEST_SKIP() << "no sound font at " << QUIBBLO_SOUND_FONT;
    }
    const NotePattern pattern =
        PatternParser::Parse("tempo 120\nbeats 4\ntrack x\nbank 77\nnote 0 1 C4 100\n", "test.txt");
    EXPECT_THROW((void)LoopRenderer(QUIBBLO_SOUND_FONT, 48000).Render(pattern), std::runtime_error);
}

TEST(MouthEnvelopeTest, OpensOnTheLoudFrameAndClosesAroundTheLoop) {
    // Ten frames of 1/60 s at 48 kHz, mono; only frame 8 sounds.
    std::vector<float> audio(8000, 0.0f);
    for (int i = 6400; i < 7200; ++i) {
        audio[static_cast<std::size_t>(i)] = (i % 2) ? 0.5f : -0.5f;
    }
    const std::vector<float> v = MouthEnvelope::Compute(audio, 1, 48000);
    ASSERT_EQ(v.size(), 10u);
    EXPECT_FLOAT_EQ(v[8], 1.0f);
    EXPECT_NEAR(v[9], MouthEnvelope::RELEASE, 1e-6);
    // The release carries over the loop's end into its first frames, as the loop repeats.
    EXPECT_NEAR(v[0], std::pow(MouthEnvelope::RELEASE, 2), 1e-6);
    EXPECT_LT(v[7], v[0]);
}

TEST(MouthEnvelopeTest, SilenceKeepsTheMouthShutAndAPartialLastFrameCounts) {
    const std::vector<float> v = MouthEnvelope::Compute(std::vector<float>(2 * 1000, 0.0f), 2, 48000);
    EXPECT_EQ(v, (std::vector<float>{0.0f, 0.0f}));
}

TEST(LoopMeasureTest, ClickAtTheJoinIsSeen) {
    // A slow sine that jumps from +0.5 back to 0 at the loop boundary.
    std::vector<float> audio(48000);
    for (std::size_t i = 0; i < audio.size(); ++i) {
        audio[i] = 0.5f * static_cast<float>(std::sin(3.14159265 * 0.5 * static_cast<double>(i) / 47999.0));
    }
    const LoopMeasurement clicky = LoopMeasure::Measure(audio, 1, 48000);
    EXPECT_GT(clicky.boundaryStep, 2.0 * clicky.nearbyStep + 1e-4);
    // A whole number of sine periods joins smoothly.
    for (std::size_t i = 0; i < audio.size(); ++i) {
        audio[i] =
            0.5f * static_cast<float>(std::sin(2 * 3.14159265 * 10.0 * static_cast<double>(i) / 48000.0));
    }
    const LoopMeasurement smooth = LoopMeasure::Measure(audio, 1, 48000);
    EXPECT_LE(smooth.boundaryStep, 2.0 * smooth.nearbyStep + 1e-4);
    EXPECT_NEAR(smooth.truePeakDbtp, 20 * std::log10(0.5), 0.1);
}

}  // namespace
}  // namespace quibblo::tools
