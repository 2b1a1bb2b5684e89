// The ring between the mixer's feeder and the page's audio worklet: the feeder never writes over frames
// the worklet has not played, nor past the end of the storage, across the counters' wrap too; and how
// much it keeps queued, as little as the device holds without running dry.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/web/WebAudioRing.h"

using namespace platform;

namespace {

constexpr std::uint32_t CAP = WebAudioRing::CAPACITY;

// Writes as the feeder does: blocks of at most `block` frames, each cut at the end of the storage; every
// sample is its frame number, so that a frame written in the wrong place shows.
void Feed(WebAudioRing& ring, std::uint32_t fill, std::uint32_t block) {
    while (ring.Room(fill) >= block) {
        const std::uint32_t frames = std::min(block, ring.Contiguous());
        float* out = ring.WriteAt();
        ASSERT_GE(out, ring.samples);
        ASSERT_LE(out + 2 * frames, ring.samples + 2 * CAP);
        const std::uint32_t first = ring.written.load();
        for (std::uint32_t i = 0; i < frames; ++i)
            out[2 * i] = out[2 * i + 1] = static_cast<float>((first + i) % 1000000u);
        ring.Commit(frames);
    }
}

// Plays as the worklet does: one quantum, checking that each frame is the one that was written for it.
void Play(WebAudioRing& ring, std::uint32_t frames) {
    const std::uint32_t at = ring.played.load();
    ASSERT_GE(ring.written.load() - at, frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::uint32_t frame = at + i;
        ASSERT_EQ(ring.samples[2 * (frame & (CAP - 1))], static_cast<float>(frame % 1000000u)) << frame;
    }
    ring.played.store(at + frames);
}

TEST(WebAudioRingTest, RoomKeepsAtMostTheFillQueuedAndNeverMoreThanTheRingHolds) {
    auto ring = std::make_unique<WebAudioRing>();
    EXPECT_EQ(ring->Room(1536), 1536u);
    EXPECT_EQ(ring->Room(CAP * 4), CAP);  // a fill larger than the ring is the ring
    Feed(*ring, 1536, 512);
    EXPECT_EQ(ring->Queued(), 1536u);
    EXPECT_EQ(ring->Room(1536), 0u);
    Play(*ring, 128);
    EXPECT_EQ(ring->Room(1536), 128u);
}

TEST(WebAudioRingTest, FramesComeOutInOrderAcrossTheEndOfTheStorageAndTheCountersWrap) {
    struct Case {
        const char* name;
        std::uint32_t start;  // where both counters begin (a page's earlier run left them there)
        std::uint32_t block;
    };
    const Case cases[] = {
        {"from zero", 0, 512},
        {"from a quantum that is not a block", 3 * 128, 512},
        {"just before the counters wrap", 0xFFFFFFFFu - 128 * 5 + 1, 512},
        {"blocks of the ring's size", 128, CAP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ring = std::make_unique<WebAudioRing>();
        ring->written = c.start;
        ring->played = c.start;
        const std::uint32_t fill = std::min(3 * c.block, CAP);
        for (int quantum = 0; quantum < 200; ++quantum) {
            Feed(*ring, fill, c.block);
            ASSERT_LE(ring->Queued(), fill);
            Play(*ring, 128);
        }
    }
}

TEST(WebAudioRingTest, ThePlayedCountGoesOnPastTheCountersWrap) {
    struct Case {
        const char* name;
        std::uint32_t mark;  // `played` when the count starts
    };
    const Case cases[] = {
        {"from zero", 0},
        {"a quantum before the wrap", 0xFFFFFFFFu - 127},
        {"half-way round", 0x80000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ring = std::make_unique<WebAudioRing>();
        ring->played = c.mark;
        ring->MarkPlayed();
        std::int64_t expected = 0;
        // Looked at after one quantum, then after long stretches (a busy main thread), twice past the wrap.
        for (const std::uint32_t step : {128u, 0x7FFFFF80u, 0x7FFFFFFFu, 0x7FFFFFFFu, 5u}) {
            ring->played = ring->played.load() + step;
            expected += step;
            EXPECT_EQ(ring->PlayedSinceMark(), expected);
        }
        EXPECT_GT(expected, std::int64_t{1} << 32);
    }
}

// How much the feeder keeps queued: one device buffer to begin with, and after each look that finds the
// worklet played silence, the quanta it lacked; start-up silence is not the ring's.
TEST(WebAudioFillTest, StartsAtTheDevicesBufferInWholeQuantaAndAtLeastTwo) {
    struct Case {
        std::uint32_t deviceFrames;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0, 256},    // the page does not say
        {128, 256},  // a device that plays a quantum at a time: two, so that one is there as the next goes
        {480, 512},  // 10 ms at 48 kHz, played as three or four quanta back to back
        {512, 512}, {513, 640}, {1u << 30, CAP},  // no more than the ring holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceFrames);
        EXPECT_EQ(WebAudioFill(c.deviceFrames).Frames(), c.expected);
    }
}

TEST(WebAudioFillTest, GrowsByTheQuantaOfSilenceSinceTheLastLookAtMostFourAndStopsAtTheRing) {
    WebAudioFill fill(480);
    fill.Begin(7);  // the page played before anything was written
    EXPECT_FALSE(fill.Follow(7));
    EXPECT_EQ(fill.Frames(), 512u);
    EXPECT_TRUE(fill.Follow(9));  // two quanta of silence: the feeder was two quanta late
    EXPECT_EQ(fill.Frames(), 768u);
    EXPECT_FALSE(fill.Follow(9));
    EXPECT_EQ(fill.Frames(), 768u);
    EXPECT_TRUE(fill.Follow(109));  // a long stall: four quanta, not a hundred
    EXPECT_EQ(fill.Frames(), 768u + WebAudioFill::MAX_STEP);
    // Across the counter's wrap.
    fill.Begin(0xFFFFFFFFu);
    EXPECT_TRUE(fill.Follow(0));
    EXPECT_EQ(fill.Frames(), 768u + WebAudioFill::MAX_STEP + 128u);
    EXPECT_EQ(fill.Growths(), 3u);
    for (std::uint32_t u = 1; u < 100; ++u)
        fill.Follow(u * 3);
    EXPECT_EQ(fill.Frames(), CAP);
    EXPECT_FALSE(fill.Follow(1000));
    EXPECT_EQ(fill.Frames(), CAP);
}

// After a calm while the fill gives back half of what the tightest quantum had beyond the one it played, in
// whole quanta, and never goes below where it started.
TEST(WebAudioFillTest, ShrinksByHalfOfWhatTheTightestQuantumHadToSpareDownToWhereItStarted) {
    struct Case {
        const char* what;
        std::uint32_t grownTo, lowest, expected;
    };
    const Case cases[] = {
        {"512 frames to spare: 256 go", 1024, 640, 768},
        {"one quantum to spare: it goes", 1024, 256, 896},
        {"less than a quantum to spare: nothing goes", 1024, 255, 1024},
        {"a ring that ran dry keeps its fill", 1024, 0, 1024},
        {"never below the device's buffer", 640, 1024, 512},
        {"a fill where it started stays", 512, 2048, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebAudioFill fill(480);
        fill.Begin(0);
        fill.Follow((c.grownTo - 512) / 128);
        ASSERT_EQ(fill.Frames(), c.grownTo);
        EXPECT_EQ(fill.Calm(c.lowest), c.expected != c.grownTo);
        EXPECT_EQ(fill.Frames(), c.expected);
    }
}

// The feeder's look at how low the queue ran is the worklet's answer for that very look: none until the
// worklet has begun a quantum since the look began.
TEST(WebAudioRingTest, TheLowestQueueIsTheWorkletsAnswerForTheLookInProgress) {
    auto ring = std::make_unique<WebAudioRing>();
    std::uint32_t lowest = 7;
    ring->lowest.store(100);
    ring->lowestLook.store(ring->look.load());
    EXPECT_TRUE(ring->Lowest(lowest));
    EXPECT_EQ(lowest, 100u);
    ring->BeginLook();
    EXPECT_FALSE(ring->Lowest(lowest)) << "an answer for the look before";
    ring->lowest.store(300);
    ring->lowestLook.store(ring->look.load());
    EXPECT_TRUE(ring->Lowest(lowest));
    EXPECT_EQ(lowest, 300u);
}

// A stall (a stage loading on a busy machine) grows the ring; four calm seconds later it comes back down,
// and the worklet does not run dry on the way.
TEST(WebAudioFillTest, AfterAStallTheFillComesBackDownWhileTheWorkletKeepsPlaying) {
    auto ring = std::make_unique<WebAudioRing>();
    WebAudioFill fill(480);
    std::uint32_t underruns = 0, carried = 0, lowest = CAP;
    std::uint32_t grown = 0;
    int calm = 0;
    fill.Begin(underruns);
    Feed(*ring, fill.Frames(), 128);
    for (int buffer = 0; buffer < 2000; ++buffer) {  // 20 s of 480-frame buffers
        for (; carried < 480; carried += 128) {
            lowest = std::min(lowest, ring->Queued());
            if (ring->Queued() < 128)
                ++underruns;
            else
                Play(*ring, 128);
        }
        carried -= 480;
        if (buffer >= 200 && buffer < 203)
            continue;  // the feeder sleeps through three buffers
        Feed(*ring, fill.Frames(), 128);
        if (fill.Follow(underruns)) {
            grown = std::max(grown, fill.Frames());
            calm = 0;
            lowest = CAP;
            Feed(*ring, fill.Frames(), 128);
        } else if (++calm == 400) {  // 4 s
            fill.Calm(lowest);
            calm = 0;
            lowest = CAP;
        }
    }
    EXPECT_GT(grown, 512u) << "the stall made it grow";
    EXPECT_EQ(fill.Frames(), 512u) << "and it came back to the device's buffer";
    EXPECT_EQ(fill.Growths(), 1u) << "with no underrun on the way down";
}

// The page's device as chromium drives it: each device buffer of 480 frames, the worklet plays three or
// four quanta back to back; the feeder looks in after every `wakeEvery` buffers (a busy machine wakes
// it late). The ring grows until the worklet no longer runs dry, then stays as it is.
TEST(WebAudioFillTest, GrowsUntilTheWorkletNoLongerRunsDryThenStays) {
    struct Case {
        const char* name;
        int wakeEvery;
        std::uint32_t most;  // the fill it may reach: the most the worklet plays between two looks
    };
    const Case cases[] = {
        {"a feeder woken after every buffer", 1, 4 * 128},
        {"a feeder woken after every other buffer", 2, 8 * 128},
        {"a feeder woken after every third buffer", 3, 12 * 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ring = std::make_unique<WebAudioRing>();
        WebAudioFill fill(480);
        std::uint32_t underruns = 0;
        std::uint32_t carried = 0;  // the device's frames already rendered into its buffer
        fill.Begin(underruns);
        Feed(*ring, fill.Frames(), 128);
        int lastGrowth = -1;
        for (int buffer = 0; buffer < 2000; ++buffer) {
            for (; carried < 480; carried += 128) {
                if (ring->Queued() < 128)
                    ++underruns;  // silence; the clock does not move
                else
                    Play(*ring, 128);
            }
            carried -= 480;
            if ((buffer + 1) % c.wakeEvery != 0)
                continue;
            Feed(*ring, fill.Frames(), 128);
            if (fill.Follow(underruns)) {
                lastGrowth = buffer;
                Feed(*ring, fill.Frames(), 128);
            }
        }
        EXPECT_LT(lastGrowth, 100) << "it settled within the first second";
        EXPECT_LE(fill.Frames(), c.most);
        if (c.wakeEvery == 1) {
            EXPECT_EQ(fill.Growths(), 0u);
            EXPECT_EQ(underruns, 0u);
        }
    }
}

}  // namespace
