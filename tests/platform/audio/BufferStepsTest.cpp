// When the device's buffer steps up: the sizes it takes in turn, and which callback traces are underruns
// enough to step.
#include "platform/audio/BufferSteps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace platform;

namespace {

// Drives BufferSteps by hand, with no device behind it. One test walks Step from the first size to
// the top; the other two call Opened, feed Heard invented clock times in nanoseconds, and read
// back Underruns and WantsStep. Frames divided by this rate give the seconds between callbacks.
constexpr int RATE = 48000;

TEST(BufferSteps, TheSizesGoUpFromTheFirstTo512AndThenTheDevicesOwnNeverDown) {
    struct Case {
        int first, own;
        std::vector<int> sizes;
    };
    // The device's own size matters only above 512: 256 first and 256 own still goes to 512, and
    // 512 first with 256 own has no step at all.
    const Case cases[] = {
        {256, 1024, {256, 512, 1024}}, {256, 512, {256, 512}},   {256, 256, {256, 512}},
        {128, 4096, {128, 512, 4096}}, {512, 1024, {512, 1024}}, {512, 256, {512}},
    };
    for (const Case& c : cases) {
        BufferSteps steps(RATE, c.first, c.own);
        std::vector<int> seen{steps.Frames()};
        while (steps.CanStep()) {
            EXPECT_GT(steps.Next(), steps.Frames());
            steps.Step();
            seen.push_back(steps.Frames());
        }
        EXPECT_EQ(seen, c.sizes) << c.first << " then " << c.own;
        steps.Step();
        EXPECT_EQ(steps.Frames(), c.sizes.back()) << "the top stays";
    }
}

// Callbacks every buffer (the 256 frames of 5.33 ms here), with gaps in them: (seconds, gap in seconds).
struct GapTrace {
    const char* what;
    std::vector<std::pair<double, double>> gaps;
    int underruns;
    bool steps;
};

TEST(BufferSteps, ThreeUnderrunsWithinThirtySecondsAskForTheNextSize) {
    // At 5.33 ms a buffer, 0.008 s is 1.5 buffers and passes, while 0.012 s is 2.25 and counts.
    const GapTrace traces[] = {
        {"steady callbacks", {}, 0, false},
        {"a callback 1.5 buffers late is no underrun (the device holds one)",
         {{5, 0.008}, {6, 0.008}, {7, 0.008}},
         0,
         false},
        {"two underruns", {{5, 0.02}, {9, 0.02}}, 2, false},
        {"three within 30 s", {{5, 0.02}, {20, 0.012}, {34, 0.03}}, 3, true},
        {"three, 40 s from the first to the last", {{5, 0.02}, {25, 0.02}, {45, 0.02}}, 3, false},
        {"four, the last three within 30 s", {{5, 0.02}, {25, 0.02}, {45, 0.02}, {50, 0.02}}, 4, true},
        {"the device's first second settles unwatched", {{0.2, 0.05}, {0.5, 0.05}, {0.8, 0.05}}, 0, false},
    };
    for (const GapTrace& trace : traces) {
        SCOPED_TRACE(trace.what);
        BufferSteps steps(RATE, 256, 1024);
        steps.Opened(256);
        const double period = 256.0 / RATE;
        double t = 100.0;  // the steady clock's seconds at the device's first callback
        std::size_t gap = 0;
        for (double played = 0; played < 60.0; played += period) {
            // The last turn already moved t one period on, so taking it off here puts the two
            // Heard times exactly the gap apart: for 0.02 s, t gains 0.0147.
            if (gap < trace.gaps.size() && played >= trace.gaps[gap].first)
                t += trace.gaps[gap++].second - period;
            steps.Heard(static_cast<std::int64_t>(t * 1e9));
            t += period;
        }
        EXPECT_EQ(steps.Underruns(), trace.underruns);
        EXPECT_EQ(steps.WantsStep(), trace.steps);
        if (trace.steps) {
            // Opened again at the next size: counted afresh, and its own first second left alone.
            steps.Step();
            steps.Opened(steps.Frames());
            EXPECT_FALSE(steps.WantsStep());
            EXPECT_EQ(steps.Underruns(), 0);
            // These two callbacks lie 0.1 s apart, over nine periods of 512 frames, yet inside the
            // new first second.
            steps.Heard(static_cast<std::int64_t>((t + 0.5) * 1e9));
            steps.Heard(static_cast<std::int64_t>((t + 0.6) * 1e9));
            EXPECT_EQ(steps.Underruns(), 0);
        }
    }
}

TEST(BufferSteps, AtTheTopUnderrunsAreCountedButAskForNothing) {
    BufferSteps steps(RATE, 512, 256);
    steps.Opened(512);
    double t = 10.0;
    // Each 200th callback comes 0.05 s late and the delay stays in t: 20 gaps about 2.2 s apart,
    // the first after the settling second. Three fall well within 30 s, so only the lack of a
    // larger size keeps WantsStep false.
    for (int i = 0; i < 4000; ++i, t += 512.0 / RATE)
        steps.Heard(static_cast<std::int64_t>((i % 200 == 199 ? (t += 0.05) : t) * 1e9));
    EXPECT_GE(steps.Underruns(), 3);
    EXPECT_FALSE(steps.WantsStep());
}

}  // namespace
