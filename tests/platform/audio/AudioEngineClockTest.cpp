// The sound engine in a window, driven by a trace of the sound card's clock instead of a device: how it
// places game time 0 on the device's clock, how its lead adapts to the loop's jitter, and where a silent
// mix's first start goes.
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "support/SoundFiles.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

constexpr int RATE = 48000;
constexpr int BUFFER = 512;
constexpr double TICK = 1.0 / 240.0;  // 200 samples
constexpr std::int64_t SAFE = 48;     // what a tick's sample must lie ahead of the device's pull

// The sound card as a trace: the test moves it; it pulls a buffer from the mixer as each begins to play.
class TraceClock : public DeviceClock {
public:
    void PlayedTo(double s) {
        if (held) {
            heldFor = s - seconds;  // a device held stands still
            return;
        }
        seconds = s - heldFor;
        // The buffer being played, and the one after it that the device has pulled ahead.
        const std::int64_t at = std::llround(std::floor(seconds * RATE));
        pulled = std::max(pulled, (at - playingFrom) / buffer * buffer + playingFrom + buffer);
    }
    /// The device opens again with buffers of `frames`, held until Resume: it plays on from what it has
    /// pulled, pulling its first larger buffer at once.
    void Reopened(int frames) {
        buffer = frames;
        changed = true;
        held = true;
        seconds = std::max(seconds, static_cast<double>(pulled) / RATE);  // what it had pulled has played
    }
    void Resume() {
        held = false;
        playingFrom = pulled;
        pulled += buffer;
    }
    bool Held() const { return held; }
    double Seconds() const override { return seconds; }
    std::int64_t Pulled() const override { return pulled; }
    int BufferFrames() const override { return changed ? buffer : 0; }

    int buffer = BUFFER;

private:
    double seconds = 0;
    std::int64_t pulled = 0;  // set by the first PlayedTo
    std::int64_t playingFrom = 0;
    bool changed = false;
    bool held = false;
    double heldFor = 0;  // seconds of the trace the device stood still
};

// The window's tick loop on that clock: it wakes every millisecond of device time and runs the ticks that
// are due by the engine's clock target, as WindowLoop does; a stall is time in which it does not wake.
class LoopTrace {
public:
    explicit LoopTrace(int latencySamples = -1, double stallSeconds = 0, AudioEngineSettings s = {},
                       int buffer = BUFFER) {
        clock.buffer = buffer;
        s.offline = false;
        s.deviceClock = &clock;
        s.bufferFrames = buffer;
        s.latencySamples = latencySamples;
        s.stallSeconds = stallSeconds;
        s.tracePath = (dir / "trace.tsv").string();
        engine = std::make_unique<AudioEngine>(s);
        test::Fill(loop, 4800, [](long, int) { return 0.25f; });
    }

    void StartAt(double deviceSeconds) { now = deviceSeconds; }
    /// Runs `seconds` of device time; `stalls` are (device time, seconds the loop sleeps through).
    void Run(double seconds, const std::vector<std::pair<double, double>>& stalls = {}) {
        const double end = now + seconds;
        std::size_t nextStall = 0;
        while (now < end) {
            if (nextStall < stalls.size() && now >= stalls[nextStall].first)
                now += stalls[nextStall++].second;
            Wake();
            now += wakeEvery;
        }
    }
    /// The loop wakes: the ticks due run, the first one at once.
    void Wake() {
        clock.PlayedTo(now);
        while (!engine->ClockStarted() || engine->ClockTarget() + 1e-9 >= (tick + 1) * TICK)
            RunTick();
    }
    void RunTick() {
        const double gameTime = ++tick * TICK;
        if (reopenAt > 0) {
            clock.Reopened(std::exchange(reopenAt, 0));  // in a tick, as the engine does it
        }
        if (playNext) {
            voices.push_back(engine->Play({playClip, 1, 1, playLoops, nullptr, "Guy"}));
            playTick = tick;
            playNext = false;
        }
        engine->EndTick(gameTime);
        const std::int64_t slack = engine->TargetSample(gameTime) - clock.Pulled();
        if (slack < 0)
            late.push_back(tick);
        // The device held after opening again starts once the engine lets it, pulling at once.
        if (clock.Held() && !engine->HoldingDevice())
            clock.Resume();
        if (watchStarts) {
            // Each start as the mixer would meet it: a command for a sample the device has pulled already
            // begins at the next one it pulls, its first samples skipped.
            const auto lines = dir.ReadLines("trace.tsv");
            for (std::size_t i = heard.size(); i < lines.size(); ++i)
                if (lines[i].find("\tstart\t") != std::string::npos)
                    heard.push_back(std::max<std::int64_t>(std::stoll(lines[i]), clock.Pulled()));
        }
    }
    /// Wakes as the loop does until tick `last` has run, and no further.
    void RunUntilTick(int last) {
        while (tick < last) {
            clock.PlayedTo(now);
            while (tick < last &&
                   (!engine->ClockStarted() || engine->ClockTarget() + 1e-9 >= (tick + 1) * TICK))
                RunTick();
            if (tick < last)
                now += wakeEvery;
        }
    }
    /// A loop starts in the next tick.
    VoiceHandle PlayInNextTick(const AudioClip* clip = nullptr) {
        playClip = clip != nullptr ? clip : &loop;
        playNext = true;
        Wake();
        while (playNext)
            RunTick();
        return voices.back();
    }
    double MarginMs() const { return (engine->LatencySamples() - BUFFER) * 1000.0 / RATE; }

    test::TempFolder dir{"clock"};
    TraceClock clock;
    AudioClip loop{"Loop", RATE};
    std::unique_ptr<AudioEngine> engine;
    std::vector<VoiceHandle> voices;
    double now = 0;
    double wakeEvery = 0.001;  // a page's loop wakes once a frame
    int tick = 0;
    int playTick = 0;  // the tick of the last Play
    bool playNext = false;
    bool playLoops = true;  // the voices played loop
    int reopenAt = 0;       // frames: the device opens again with these in the next tick
    const AudioClip* playClip = nullptr;
    bool watchStarts = false;
    std::vector<std::int64_t> heard;  // with watchStarts: the first sample heard of each start, in order
    std::vector<int> late;            // ticks whose sample the device had already pulled
};

struct LeadTrace {
    const char* what;
    std::vector<std::pair<double, double>> stalls;
    double seconds;
    int growths;       // at most: one for the first delay, and perhaps one as the margin meets its worst
    double atMostMs;   // the margin at the end
    double atLeastMs;  // ... and no less than the jitter it has to cover
};

TEST(AudioEngineClock, TheLeadGrowsAtOnceWhenAStartWouldBeLateAndShrinksSlowlyWhileNoneIs) {
    std::vector<std::pair<double, double>> oversleeps, stallThenOversleeps{{2.0, 0.040}};
    for (double t = 1.0; t < 42.0; t += 0.2) {
        oversleeps.push_back({t, 0.006});
        if (t > 3.0)
            stallThenOversleeps.push_back({t, 0.006});
    }
    const LeadTrace traces[] = {
        {"a loop that wakes on time keeps its small margin", {}, 20.0, 0, 2.0, 1.0},
        {"a 6 ms oversleep five times a second: the margin grows over it and stays there", oversleeps, 30.0,
         2, 10.0, 6.0},
        // The same stall again 0.3 s later finds the margin grown; 40 calm seconds bring it back down.
        {"a 40 ms stall, twice", {{2.0, 0.040}, {2.3, 0.040}}, 42.0, 1, 5.0, 1.0},
        {"a 40 ms stall, then 6 ms oversleeps: the margin comes down to them, not below", stallThenOversleeps,
         42.0, 2, 12.0, 6.0},
    };
    for (const LeadTrace& trace : traces) {
        SCOPED_TRACE(trace.what);
        LoopTrace run;
        run.PlayInNextTick();  // under a sounding loop: a silent mix would move its grid instead
        run.Run(trace.seconds, trace.stalls);
        EXPECT_LE(run.engine->LeadGrowths(), trace.growths);
        EXPECT_EQ(run.engine->LeadGrowths() == 0, trace.stalls.empty());
        // Only the ticks of the first delay's catch-up came late: from then on the margin covered it.
        const int burst = trace.stalls.empty() ? 0 : static_cast<int>(trace.stalls[0].second / TICK) + 1;
        if (!run.late.empty()) {
            EXPECT_LE(run.late.back() - run.late.front(), burst);
        }
        EXPECT_LE(run.MarginMs(), trace.atMostMs);
        EXPECT_GE(run.MarginMs(), trace.atLeastMs);
    }
}

TEST(AudioEngineClock, AfterAStallTheMarginKeepsCoveringItForFourSecondsBeforeItShrinks) {
    LoopTrace run;
    run.PlayInNextTick();
    run.Run(2.5, {{2.0, 0.040}});
    const double grown = run.MarginMs();
    EXPECT_GE(grown, 40.0 - TICK * 1000) << "the stall less the tick it was due in";
    run.Run(3.0);
    EXPECT_EQ(run.MarginMs(), grown);
    run.Run(2.0);
    EXPECT_LT(run.MarginMs(), grown);
    EXPECT_GT(run.MarginMs(), 5.0) << "halfway, not all at once";
}

struct AnchorTrace {
    const char* what;
    double deviceAtFirstTick;  // seconds the device has played when the first tick runs
    bool playing;              // a loop plays through the stall
    double stallAt, stall;     // device time and length of a stall (0: none)
    int reanchors;
};

// Game time 0 goes on the device's clock at the first tick, wherever the device has got to, and again after
// a stall while nothing sounds; while a loop plays the grid stays, so that what follows stays in time with
// it.
TEST(AudioEngineClock, GameTimeZeroFollowsTheDeviceAtStartUpAndAfterASilentStallButNotUnderALoop) {
    const AnchorTrace traces[] = {
        {"the device played 0.3 s before the first tick", 0.3, false, 0, 0, 0},
        {"the device's first callbacks stall 120 ms", 0.0, false, 0.05, 0.120, 1},
        {"a 120 ms stall with nothing playing", 0.0, false, 3.0, 0.120, 1},
        {"a 120 ms stall while a loop plays", 0.0, true, 3.0, 0.120, 0},
    };
    for (const AnchorTrace& trace : traces) {
        SCOPED_TRACE(trace.what);
        LoopTrace run;
        run.StartAt(trace.deviceAtFirstTick);
        run.Wake();
        EXPECT_NEAR(run.engine->ClockLag(run.tick * TICK), 0.0, 1.0 / RATE);
        if (trace.playing) {
            run.Run(1.0);
            run.PlayInNextTick();
        }
        const int before = run.tick;
        const std::int64_t gridBefore = run.engine->TargetSample(before * TICK);
        run.Run(5.0, {{trace.stallAt, trace.stall}});
        EXPECT_EQ(run.engine->Reanchors(), trace.reanchors);
        const std::int64_t gridMoved = run.engine->TargetSample(before * TICK) - gridBefore;
        if (trace.reanchors == 0) {
            EXPECT_EQ(gridMoved, 0);
            EXPECT_GE(run.engine->MaxLagSeconds(), trace.stall - TICK) << "caught up with, and said";
        } else {
            EXPECT_NEAR(gridMoved, trace.stall * RATE, 200 + SAFE) << "the grid moves by the stall";
            EXPECT_LE(run.engine->MaxLagSeconds(), 2 * TICK);
        }
        EXPECT_NEAR(run.engine->ClockLag(run.tick * TICK), 0.0, TICK);
    }
}

// With nothing sounding the grid may go anywhere: a mix's first start goes just past what the device has
// pulled, heard as soon as it can be; the starts that join it stay on its grid, to the sample, with the lead.
TEST(AudioEngineClock, ASilentMixsFirstStartGoesJustPastTheDevicesPullAndTheRestStayOnItsGrid) {
    LoopTrace run;
    run.Run(1.0);
    const VoiceHandle first = run.PlayInNextTick();
    const std::int64_t pulled = run.clock.Pulled();
    EXPECT_EQ(run.engine->StartSample(first), pulled + 2 * SAFE);
    const int firstTick = run.playTick;
    run.Run(0.5);
    const VoiceHandle second = run.PlayInNextTick();
    EXPECT_EQ(run.engine->StartSample(second) - run.engine->StartSample(first),
              (run.playTick - firstTick) * 200);
    EXPECT_GE(run.engine->StartSample(second), run.clock.Pulled() + SAFE) << "a later start keeps its lead";
    EXPECT_TRUE(run.late.empty()) << "nor is a tick the loop owed the moved grid late";

    // The mix stops; the next one's first start never goes before the stops already sent.
    run.engine->Stop(first);
    run.engine->Stop(second);
    const VoiceHandle third = run.PlayInNextTick();
    const auto lines = run.dir.ReadLines("trace.tsv");
    ASSERT_GE(lines.size(), 4u);
    const std::int64_t stopped = std::stoll(lines[2]);
    EXPECT_NE(lines[2].find("\tstop\t"), std::string::npos);
    EXPECT_GE(run.engine->StartSample(third), stopped);
    EXPECT_LE(run.engine->StartSample(third), stopped + BUFFER) << "and goes early still";
}

// A one-shot layered over the mix (the pick-up's sound under a drag) keeps time with nothing, so the loop
// its drop starts goes just past the device's pull, as in silence; a sound that keeps time holds the grid.
TEST(AudioEngineClock, ALayeredOneShotKeepsNoTimeForTheNextStartAndASoundThatKeepsTimeDoes) {
    struct Case {
        const char* what;
        bool keepsTime;
    };
    const Case cases[] = {{"a one-shot of a touch", false}, {"a sound that keeps time", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopTrace run;
        AudioClip sound{"Sound", RATE};
        test::Fill(sound, 2 * RATE, [](long, int) { return 0.1f; });
        run.Run(1.0);
        PlayRequest request{&sound, 1, 1, false, nullptr, "Touch"};
        request.keepsTime = c.keepsTime;
        const VoiceHandle shot = run.engine->Play(request);
        run.Run(0.3);
        ASSERT_TRUE(run.engine->IsPlaying(shot));
        EXPECT_EQ(run.engine->KeepsTime(), c.keepsTime);
        const std::int64_t pulled = run.clock.Pulled();
        const VoiceHandle first = run.PlayInNextTick();
        if (c.keepsTime) {
            EXPECT_EQ(run.engine->StartSample(first), run.engine->TargetSample(run.playTick * TICK));
            EXPECT_GT(run.engine->StartSample(first), pulled + 2 * SAFE) << "with the whole lead";
        } else {
            EXPECT_EQ(run.engine->StartSample(first), pulled + 2 * SAFE);
        }
        EXPECT_TRUE(run.late.empty());
        EXPECT_TRUE(run.engine->IsPlaying(shot)) << "the one-shot plays on";
    }
}

// A page runs a frame's ticks at once, so its game clock is up to a frame behind the device's before every
// frame: that is no stall, and game time keeps the device's pace; only a longer gap places it again.
TEST(AudioEngineClock, ALoopRunningAFramesTicksAtOnceKeepsTheDevicesPaceWhileSilent) {
    struct FrameTrace {
        const char* what;
        double frame;           // seconds between the loop's wakes
        double stallAt, stall;  // device time and length of a gap between frames (0: none)
        int reanchors;
    };
    const FrameTrace traces[] = {
        {"41 frames a second", 1.0 / 41, 0, 0, 0},
        {"30 frames a second", 1.0 / 30, 0, 0, 0},
        {"41 frames a second, then a frame 300 ms late", 1.0 / 41, 2.0, 0.300, 1},
    };
    for (const FrameTrace& trace : traces) {
        SCOPED_TRACE(trace.what);
        LoopTrace run(-1, 24 * TICK);
        run.wakeEvery = trace.frame;
        run.Wake();
        const int firstTick = run.tick;
        run.Run(5.0, {{trace.stallAt, trace.stall}});
        EXPECT_EQ(run.engine->Reanchors(), trace.reanchors);
        const double gameSeconds = (run.tick - firstTick) * TICK;
        EXPECT_NEAR(gameSeconds, 5.0 - trace.stall * trace.reanchors, trace.frame + TICK)
            << "game time passes at the device's pace";
    }
}

// A silent mix's first loop plays whole: wherever its start lands, the grid the loops that follow keep goes
// with it, so the next loop, a loop's ticks later, begins exactly a loop's samples after the first was heard.
// The cases: its tick running late (the loop slept through its time), and its clip still decoding.
TEST(AudioEngineClock, ASilentMixsFirstLoopPlaysWholeWhereverItsStartLands) {
    struct FirstStart {
        const char* what;
        double tickLate;      // seconds the loop oversleeps just before the first start's tick
        double decodingMore;  // seconds the clip still decodes after its Play (0: ready)
    };
    const FirstStart cases[] = {
        {"on time", 0, 0},
        {"its tick 4 ms late", 0.004, 0},
        {"its tick 17 ms late", 0.017, 0},
        {"its tick 71 ms late", 0.071, 0},
        {"its clip decoding 25 ms more", 0, 0.025},
        {"its clip decoding 71 ms more, its tick 6 ms late", 0.006, 0.071},
    };
    constexpr int LOOP_TICKS = 24;  // 4800 samples
    for (const FirstStart& c : cases) {
        SCOPED_TRACE(c.what);
        std::promise<void> gate;
        std::shared_future<void> opened = gate.get_future().share();
        AudioEngineSettings s;
        s.waitForClips = 0;
        s.decoder = [opened](const std::string&, int rate, AudioClip& clip) {
            opened.wait();
            test::Fill(clip, rate, [](long, int) { return 0.25f; });
        };
        LoopTrace run(-1, 0, s);
        run.watchStarts = true;
        const AudioClip* clip = run.engine->Clips().Get("loops/Slow.ogg");
        if (c.decodingMore == 0) {
            gate.set_value();
            run.engine->Clips().WaitAll();
        }
        run.Run(1.0);
        run.now += c.tickLate;
        run.PlayInNextTick(clip);
        const int firstTick = run.playTick;
        if (c.decodingMore > 0) {
            run.Run(c.decodingMore);
            EXPECT_TRUE(run.heard.empty()) << "held back while its clip decodes";
            gate.set_value();
            run.engine->Clips().WaitAll();
        }
        // The conductor's next loop, a loop's ticks after the first.
        run.RunUntilTick(firstTick + LOOP_TICKS - 1);
        const VoiceHandle second = run.PlayInNextTick();
        if (run.heard.size() != 2 || run.playTick != firstTick + LOOP_TICKS) {
            ADD_FAILURE() << "the second start came in tick " << run.playTick - firstTick << " of the loop";
            continue;
        }
        EXPECT_EQ(run.heard[1], run.engine->StartSample(second)) << "the second start is on its sample";
        EXPECT_EQ(run.heard[1] - run.heard[0], LOOP_TICKS * 200) << "the first loop whole";
        EXPECT_EQ(run.heard[0], run.engine->StartSample(run.voices[0])) << "nothing of it skipped";
        EXPECT_TRUE(run.late.empty());
    }
}

// The device opens again with larger buffers (after underruns): the grid stays, so the loops playing keep
// their samples and every later start lands on its own, and the lead grows by the difference in time for
// the device's larger pulls.
TEST(AudioEngineClock, ALargerDeviceBufferKeepsEveryStartOnItsSample) {
    constexpr int LOOP_TICKS = 24;
    LoopTrace run(-1, 0, {}, 256);
    run.Run(1.0);
    run.PlayInNextTick();
    const int firstTick = run.playTick;
    const std::int64_t first = run.engine->StartSample(run.voices[0]);
    const int leadBefore = run.engine->LatencySamples();
    for (int loop = 1; loop <= 12; ++loop) {
        if (loop == 4)
            run.reopenAt = 512;
        if (loop == 8)
            run.reopenAt = 1024;
        run.RunUntilTick(firstTick + loop * LOOP_TICKS - 1);
        const VoiceHandle v = run.PlayInNextTick();
        ASSERT_EQ(run.playTick, firstTick + loop * LOOP_TICKS);
        EXPECT_EQ(run.engine->StartSample(v) - first, loop * LOOP_TICKS * 200) << "loop " << loop;
        EXPECT_GE(run.engine->StartSample(v), run.clock.Pulled()) << "loop " << loop;
    }
    EXPECT_TRUE(run.late.empty()) << run.late.size() << " ticks late, the first " << run.late.front();
    EXPECT_GE(run.engine->LatencySamples() - leadBefore, 1024 - 256 - SAFE);
    EXPECT_EQ(run.engine->DeviceBufferFrames(), 1024);
}

// A touch sound plays as the player picks a loop up and drops it: it keeps no time, so the loop that
// follows is still a mix's first start, heard just past the device's pull (and never before the touch).
TEST(AudioEngineClock, ATouchSoundPlayingHoldsNoGridForTheFirstLoop) {
    LoopTrace run;
    run.Run(1.0);
    AudioClip touch{"Touch", RATE};
    test::Fill(touch, 24000, [](long, int) { return 0.5f; });
    PlayRequest touchRequest{&touch, 1, 1, false, nullptr, "Touch"};
    touchRequest.keepsTime = false;
    const VoiceHandle pickup = run.engine->Play(touchRequest);
    run.RunTick();
    run.Run(0.15);
    ASSERT_TRUE(run.engine->IsPlaying(pickup));
    // A performer's loop plays once a loop, not looping: it keeps the time all the same.
    run.playLoops = false;
    const VoiceHandle first = run.PlayInNextTick();
    const int firstTick = run.playTick;
    EXPECT_EQ(run.engine->StartSample(first),
              std::max(run.clock.Pulled() + 2 * SAFE, run.engine->StartSample(pickup)));
    // The next drag's touch sound, and then the conductor's next loop on the first one's grid.
    run.Run(0.03);
    run.engine->Play(touchRequest);
    run.RunUntilTick(firstTick + 23);
    const VoiceHandle second = run.PlayInNextTick();
    ASSERT_EQ(run.playTick, firstTick + 24);
    EXPECT_EQ(run.engine->StartSample(second) - run.engine->StartSample(first), 24 * 200);
    EXPECT_TRUE(run.late.empty());
}

TEST(AudioEngineClock, AChosenLatencyIsKeptForAFirstStartToo) {
    LoopTrace run(2400);
    run.Run(1.0);
    const VoiceHandle v = run.PlayInNextTick();
    EXPECT_EQ(run.engine->StartSample(v), run.engine->TargetSample(run.playTick * TICK));
    EXPECT_GE(run.engine->StartSample(v), run.clock.Pulled() + 2400 - BUFFER);
}

}  // namespace
