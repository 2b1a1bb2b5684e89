// A minute of seven performers on each stage, recorded by the program and measured: the mix stays
// below full scale between samples too, and no loop boundary clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "LoopMeasure.h"
#include "support/GameRun.h"

namespace {

namespace fs = std::filesystem;

class StageRecordingTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { run.StoreReturningPlayer(); }
    /// Runs the program on the script with a recording and a trace, and measures what it wrote.
    void CheckRecording(const std::string& script, const char* mixName);
    platform::test::GameRun run{"record"};
};

void StageRecordingTest::CheckRecording(const std::string& script, const char* mixName) {
    const fs::path wav = run.Folder() / "mix.wav";
    ASSERT_EQ(
        run.Play(script, "--seed 3 --stage " + std::to_string(GetParam()) + " --record " + wav.string()), 0)
        << run.Output();

    int channels = 0, rate = 0;
    std::vector<float> mix = quibblo::tools::LoopMeasure::ReadFile(wav.string(), channels, rate);
    ASSERT_EQ(channels, 2);
    ASSERT_GT(mix.size(), static_cast<std::size_t>(rate) * 2 * 60);
    quibblo::tools::LoopMeasurement m = quibblo::tools::LoopMeasure::Measure(mix, channels, rate);
    EXPECT_LT(m.truePeakDbtp, 0.0) << "stage " << GetParam();
    std::printf("stage %d, %s: true peak %.2f dBTP, %.1f LUFS integrated\n", GetParam(), mixName,
                m.truePeakDbtp, m.integratedLufs);
    EXPECT_GT(m.integratedLufs, -30.0) << "the mix is not near silence";

    // At every loop start the step between two samples stays within what the music does nearby.
    int boundaries = 0;
    for (const platform::test::AudioTraceLine& t : run.AudioTrace()) {
        if (t.what != "start")
            continue;
        const long long at = t.sample;
        if (at < 2 || static_cast<std::size_t>(at + 4800) * 2 > mix.size())
            continue;
        auto step = [&](long long i, int c) { return std::fabs(mix[2 * i + c] - mix[2 * (i - 1) + c]); };
        float atBoundary = std::max(step(at, 0), step(at, 1));
        float around = 0;
        for (long long i = at - 4800; i < at + 4800; ++i)
            if (i != at && i > 0)
                around = std::max({around, step(i, 0), step(i, 1)});
        EXPECT_LE(atBoundary, around * 1.5f + 1e-4f) << "a click at sample " << at;
        ++boundaries;
    }
    EXPECT_GE(boundaries, 7 + 7 * 4) << "seven first starts and at least four loops more each";
}

struct Mix {
    const char* name;
    int icons[7];
};

// A mix of every group, and the loudest a player can make: all five beats at once.
constexpr Mix MIXES[] = {{"every group", {1, 2, 6, 11, 12, 16, 17}}, {"five beats", {1, 2, 3, 4, 5, 11, 16}}};

TEST_P(StageRecordingTest, SevenPerformersForAMinute) {
    for (const Mix& mixOf : MIXES) {
        SCOPED_TRACE(mixOf.name);
        std::ostringstream script;
        script << "wait 1\n";
        for (int guy = 1; guy <= 7; ++guy)
            script << "drag \"LoopIcon " << mixOf.icons[guy - 1] << "\" \"IdleGuy " << guy << "\" 0.2\n";
        script << "wait 60\nquit\n";
        CheckRecording(script.str(), mixOf.name);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStage, StageRecordingTest, ::testing::Values(1, 2, 4));

}  // namespace
