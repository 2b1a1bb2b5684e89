#include "platform/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "platform/core/Log.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/SoundFiles.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

constexpr double TICK = 1.0 / 240.0;  // 200 samples at 48 kHz

PlayRequest Req(const AudioClip* clip, float volume, float pitch, bool loop, std::string_view path = {}) {
    return PlayRequest{clip, volume, pitch, loop, nullptr, path};
}

// An offline engine that records its master output as floats, and the tick loop the World would run.
class OfflineEngine : public ::testing::Test {
protected:
    AudioEngineSettings Settings() {
        AudioEngineSettings s;
        s.offline = true;
        s.recordPath = (dir / "out.wav").string();
        s.recordEncoding = WavWriter::Encoding::FLOAT_32;
        s.tracePath = (dir / "trace.tsv").string();
        return s;
    }
    void RunTicks(AudioEngine& engine, int upTo) {
        while (tick < upTo)
            engine.EndTick(++tick * TICK);
    }
    std::vector<float> Recording() { return test::ReadSound((dir / "out.wav").string()); }
    std::vector<std::string> TraceLines() { return dir.ReadLines("trace.tsv"); }

    test::TempFolder dir{"audio"};
    int tick = 0;
};

// A loop whose frames name their own position, 700 frames long (three and a half ticks).
void PhaseLoop(AudioClip& clip) {
    test::Fill(clip, 700, [](long i, int ch) { return (ch == 0 ? 0.1f : -0.1f) * (1.0f + i) / 700.0f; });
}

TEST_F(OfflineEngine, PlaysOfOneTickShareASampleAndLaterOnesStayInPhase) {
    AudioClip loop("Loop_A", 48000);
    PhaseLoop(loop);
    std::int64_t startA, startB, startC;
    {
        AudioEngine engine(Settings());
        RunTicks(engine, 2);
        // Tick 3: two performers start together.
        PlayRequest r{&loop, 1.0f, 1.0f, true, nullptr, "Stage/Characters/Singer_1"};
        const VoiceHandle a = engine.Play(r);
        r.objectPath = "Stage/Characters/Singer_2";
        const VoiceHandle b = engine.Play(r);
        RunTicks(engine, 3);
        RunTicks(engine, 9);
        // Tick 10, seven ticks later: a third joins.
        r.objectPath = "Stage/Characters/Singer_3";
        const VoiceHandle c = engine.Play(r);
        RunTicks(engine, 30);
        startA = engine.StartSample(a);
        startB = engine.StartSample(b);
        startC = engine.StartSample(c);
        EXPECT_EQ(engine.LateCommands(), 0);
        EXPECT_TRUE(engine.IsPlaying(a) && engine.IsPlaying(b) && engine.IsPlaying(c));
    }
    const std::int64_t latency = 512 + 48000 / 40;
    EXPECT_EQ(startA, 3 * 200 + latency);
    EXPECT_EQ(startB, startA);
    EXPECT_EQ(startC - startA, 7 * 200);

    const auto out = Recording();
    ASSERT_EQ(out.size(), 30u * 200 * 2);
    for (std::int64_t i = 0; i < 30 * 200; ++i) {
        float want = 0;
        if (i >= startA)
            want += 2 * loop.Data()[2 * ((i - startA) % 700)];
        if (i >= startC)
            want += loop.Data()[2 * ((i - startC) % 700)];
        ASSERT_NEAR(out[static_cast<std::size_t>(2 * i)], want, 1e-6f) << "sample " << i;
        ASSERT_NEAR(out[static_cast<std::size_t>(2 * i + 1)], -want, 1e-6f) << "sample " << i;
    }
    // C started two loops after A, so from its first sample on it is A's sample for sample.
    for (std::int64_t i = startC; i < startC + 700; ++i)
        ASSERT_EQ(loop.Data()[2 * ((i - startC) % 700)], loop.Data()[2 * ((i - startA) % 700)]);

    const auto trace = TraceLines();
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(trace[0], std::to_string(startA) + "\tstart\tStage/Characters/Singer_1\tLoop_A");
    EXPECT_EQ(trace[1], std::to_string(startA) + "\tstart\tStage/Characters/Singer_2\tLoop_A");
    EXPECT_EQ(trace[2], std::to_string(startC) + "\tstart\tStage/Characters/Singer_3\tLoop_A");
}

TEST_F(OfflineEngine, TheSameRunGivesTheSameSamplesAndTrace) {
    AudioClip loop("Loop_A", 48000);
    PhaseLoop(loop);
    AudioClip hit("Hit", 48000);
    test::Fill(hit, 333, test::Sine(1000, 48000, 0.3f));
    std::vector<float> first;
    std::vector<std::string> firstTrace;
    for (int run = 0; run < 2; ++run) {
        tick = 0;
        {
            AudioEngine engine(Settings());
            VoiceHandle music;
            for (int t = 1; t <= 60; ++t) {
                if (t == 2)
                    music = engine.Play({&loop, 0.7f, 1.0f, true, nullptr, "Music"});
                if (t % 9 == 0)
                    engine.Play({&hit, 0.5f, 1.0f + t / 100.0f, false, nullptr, "Sfx"});
                if (t == 30)
                    engine.SetVolume(music, 0.2f);
                if (t == 50)
                    engine.Stop(music);
                engine.EndTick(t * TICK);
            }
        }
        if (run == 0) {
            first = Recording();
            firstTrace = TraceLines();
        } else {
            EXPECT_EQ(Recording(), first);
            EXPECT_EQ(TraceLines(), firstTrace);
        }
    }
    EXPECT_FALSE(first.empty());
    EXPECT_GE(firstTrace.size(), 12u);
}

// A voice asked to begin some frames in is the voice placed that many samples earlier, sample for sample,
// and ends that much sooner; the trace places it on its tick's sample, where it is first heard.
TEST_F(OfflineEngine, APlayBegunFramesInIsTheSameVoicePlacedThatMuchEarlier) {
    AudioClip loop("Loop_A", 48000);
    PhaseLoop(loop);
    AudioClip hit("Hit", 48000);
    test::Fill(hit, 1000, [](long i, int) { return 0.0001f * static_cast<float>(i + 1); });
    std::int64_t early, late, hitStart;
    bool hitEnded = false;
    {
        AudioEngine engine(Settings());
        RunTicks(engine, 2);
        const VoiceHandle a = engine.Play(Req(&loop, 0.5f, 1.0f, true, "Early"));
        RunTicks(engine, 5);
        // Three ticks later a second copy begins as far in as the first is by now: the two sound as one.
        PlayRequest r = Req(&loop, 0.5f, 1.0f, true, "Late");
        r.skipFrames = 3 * 200;
        const VoiceHandle b = engine.Play(r);
        PlayRequest h = Req(&hit, 1.0f, 1.0f, false, "Hit");
        h.skipFrames = 900;
        const VoiceHandle c = engine.Play(h);
        RunTicks(engine, 6);
        early = engine.StartSample(a);
        late = engine.StartSample(b);
        hitStart = engine.StartSample(c);
        RunTicks(engine, 7);
        hitEnded = !engine.IsPlaying(c);
        RunTicks(engine, 30);
        EXPECT_EQ(engine.LateCommands(), 0) << "a skip is not a late start";
    }
    EXPECT_EQ(late, early) << "placed where the first one was";
    EXPECT_TRUE(hitEnded) << "100 frames were left of it";
    const auto out = Recording();
    const std::int64_t heard = early + 3 * 200;
    for (std::int64_t i = heard; i < heard + 1400; ++i) {
        const float loops = loop.Data()[2 * ((i - early) % 700)];  // 0.5 + 0.5
        const float tail = i - hitStart < 1000 ? hit.Data()[2 * (i - hitStart)] : 0.0f;
        ASSERT_NEAR(out[static_cast<std::size_t>(2 * i)], loops + tail, 1e-6f) << "sample " << i;
    }
    const auto trace = TraceLines();
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(trace[1], std::to_string(heard) + "\tstart\tLate\tLoop_A");
}

struct LengthCase {
    long frames;
    float pitch;
};

class OfflineEngineLength : public OfflineEngine, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(OfflineEngineLength, IsPlayingFollowsTheClipLengthAndPitch) {
    const auto [frames, pitch] = GetParam();
    AudioClip clip("Hit", 48000);
    test::Fill(clip, frames, [](long, int) { return 0.25f; });
    AudioEngine engine(Settings());
    RunTicks(engine, 4);
    const VoiceHandle v = engine.Play({&clip, 1.0f, pitch, false, nullptr, "Tap"});
    EXPECT_TRUE(engine.IsPlaying(v));  // from the call on
    RunTicks(engine, 5);
    const std::int64_t start = engine.StartSample(v);
    // The voice sounds on ceil(frames / pitch) samples; it is over from the first tick whose sample passes
    // that.
    const auto sounding = static_cast<std::int64_t>(std::ceil(frames / static_cast<double>(pitch)));
    while (tick < 200) {
        RunTicks(engine, tick + 1);
        const std::int64_t stamp = engine.TargetSample(tick * TICK);
        ASSERT_EQ(engine.IsPlaying(v), stamp < start + sounding) << "tick " << tick;
    }
    const auto trace = TraceLines();
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[1], std::to_string(start + sounding) + "\tstop\tTap\tHit");
}

INSTANTIATE_TEST_SUITE_P(Clips, OfflineEngineLength,
                         ::testing::Values(LengthCase{1000, 1.0f}, LengthCase{1000, 2.0f},
                                           LengthCase{999, 0.5f}, LengthCase{4800, 1.5f},
                                           LengthCase{1, 1.0f}));

TEST_F(OfflineEngine, StopEndsPlayingAtOnceAndTracesTheTickSample) {
    AudioClip loop("Loop_B", 48000);
    PhaseLoop(loop);
    AudioEngine engine(Settings());
    RunTicks(engine, 1);
    const VoiceHandle v = engine.Play({&loop, 1.0f, 1.0f, true, nullptr, "Stage/Beatboxer"});
    RunTicks(engine, 10);
    engine.Stop(v);
    EXPECT_FALSE(engine.IsPlaying(v));
    RunTicks(engine, 11);
    engine.Stop(v);  // a second stop is harmless
    RunTicks(engine, 20);
    const auto trace = TraceLines();
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[1], std::to_string(engine.TargetSample(11 * TICK)) + "\tstop\tStage/Beatboxer\tLoop_B");

    // Played and stopped within one tick: nothing reaches the mixer or the trace.
    const VoiceHandle w = engine.Play({&loop, 1.0f, 1.0f, true, nullptr, "Stage/Other"});
    engine.Stop(w);
    RunTicks(engine, 30);
    EXPECT_EQ(TraceLines().size(), 2u);
}

TEST_F(OfflineEngine, AVolumeChangeThroughTheEngineDoesNotClick) {
    AudioClip tone("Tone", 48000);
    test::Fill(tone, 4800, test::Sine(100, 48000, 0.8f));  // 100 Hz: 48 cycles, loops cleanly
    {
        AudioEngine engine(Settings());
        RunTicks(engine, 1);
        const VoiceHandle v = engine.Play({&tone, 1.0f, 1.0f, true, nullptr, "Tone"});
        RunTicks(engine, 20);
        engine.SetVolume(v, 0.0f);  // the worst case: full to silence in one tick
        RunTicks(engine, 30);
        engine.SetVolume(v, 1.0f);
        RunTicks(engine, 40);
    }
    const auto out = Recording();
    // The tone alone moves at most 0.8 × 2π × 100 / 48000 per sample; a ramp adds at most 0.8 / RAMP_FRAMES.
    const double limit = 0.8 * 2 * M_PI * 100 / 48000 + 0.8 / VoiceMixer::RAMP_FRAMES;
    double worst = 0;
    for (std::size_t i = 2; i < out.size(); i += 2)
        worst = std::max(worst, std::fabs(double(out[i]) - out[i - 2]));
    EXPECT_LE(worst, limit * 1.01);
    EXPECT_GT(worst, 0.0);
}

TEST_F(OfflineEngine, MutingSilencesTheOutputOnTheTickSampleAndTheLoopComesBackInPhase) {
    // A loop whose every sample names its own position: after the mute the output must go on exactly
    // where the loop would be had it never been muted.
    AudioClip loop("Loop_A", 48000);
    PhaseLoop(loop);
    std::int64_t latency = 0, start = 0;
    {
        AudioEngine engine(Settings());
        latency = engine.LatencySamples();
        RunTicks(engine, 1);
        const VoiceHandle v = engine.Play(Req(&loop, 1.0f, 1.0f, true, "Loop"));
        RunTicks(engine, 10);
        start = engine.StartSample(v);
        engine.SetMuted(true);  // stamped in tick 11
        engine.SetMuted(true);  // a second mute changes nothing
        EXPECT_TRUE(engine.IsMuted());
        RunTicks(engine, 20);
        engine.SetMuted(false);  // tick 21
        EXPECT_FALSE(engine.IsMuted());
        RunTicks(engine, 60);
    }
    const auto out = Recording();
    auto expected = [&](std::int64_t sample) { return loop.Data()[2 * ((sample - start) % 700)]; };
    const std::int64_t muteAt = 11 * 200 + latency, unmuteAt = 21 * 200 + latency;
    // Untouched before the mute; silent once its ramp is over; the loop's own samples after the unmute.
    for (std::int64_t s = start; s < muteAt; ++s)
        ASSERT_FLOAT_EQ(out[2 * s], expected(s)) << "sample " << s;
    for (std::int64_t s = muteAt + VoiceMixer::RAMP_FRAMES; s < unmuteAt; ++s)
        ASSERT_EQ(out[2 * s], 0.0f) << "sample " << s;
    for (std::int64_t s = unmuteAt + VoiceMixer::RAMP_FRAMES; s < 60 * 200; ++s)
        ASSERT_FLOAT_EQ(out[2 * s], expected(s)) << "sample " << s;
    // The ramps fade: no step bigger than the loop's own steps plus its level spread over a ramp.
    for (std::int64_t s = muteAt; s < muteAt + VoiceMixer::RAMP_FRAMES; ++s)
        ASSERT_LE(std::fabs(out[2 * s] - out[2 * (s - 1)]),
                  0.1f / VoiceMixer::RAMP_FRAMES + 0.1f / 700 + 1e-6f);
}

TEST_F(OfflineEngine, AllVoicesBusyRefusesTheNextPlayWithAWarning) {
    AudioClip loop("Loop_C", 48000);
    PhaseLoop(loop);
    AudioEngine engine(Settings());
    std::vector<VoiceHandle> voices;
    for (int i = 0; i < VoiceMixer::MAX_VOICES; ++i)
        voices.push_back(engine.Play(Req(&loop, 0.001f, 1, true)));
    LogCapture log;
    const VoiceHandle extra = engine.Play(Req(&loop, 1, 1, true));
    EXPECT_FALSE(extra);
    EXPECT_TRUE(log.Contains("AudioEngine => all 256 voices are busy; \"Loop_C\" is not played"));
    RunTicks(engine, 2);
    engine.Stop(voices[5]);
    RunTicks(engine, 20);  // the mixer lets the voice go after its fade; the slot is free again
    const VoiceHandle again = engine.Play(Req(&loop, 1, 1, true));
    EXPECT_TRUE(again);
    EXPECT_FALSE(engine.IsPlaying(voices[5]));  // the old handle stays stale even though the slot is reused
    EXPECT_TRUE(engine.IsPlaying(again));
}

TEST_F(OfflineEngine, AnEmptyClipPlaysNothingAndEndsAtOnce) {
    AudioClip empty("Broken", 48000);
    AudioClip::FillStereo(empty, {});
    AudioEngine engine(Settings());
    const VoiceHandle v = engine.Play({&empty, 1, 1, false, nullptr, "X"});
    RunTicks(engine, 1);
    EXPECT_FALSE(engine.IsPlaying(v));
    EXPECT_TRUE(TraceLines().empty());
}

// The clip is still decoding when its Play comes. A window never waits: the voice starts once the clip
// is ready, on the sample it would have been on, its first samples skipped.
TEST_F(OfflineEngine, AWindowDefersAPlayAndStartsItInPhaseWhenTheClipIsReady) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    AudioEngineSettings s = Settings();
    s.waitForClips = 0;
    s.decoder = [opened](const std::string&, int rate, AudioClip& clip) {
        opened.wait();
        test::Fill(clip, rate, [](long i, int) { return (1.0f + i) / 96000.0f; });
    };
    AudioClip ready("Ready", 48000);
    PhaseLoop(ready);
    std::int64_t placed, heard;
    {
        AudioEngine engine(s);
        const AudioClip* slow = engine.Clips().Get("loops/Slow.ogg");
        RunTicks(engine, 4);
        const VoiceHandle v = engine.Play({slow, 1.0f, 1.0f, true, nullptr, "Stage/Slow"});
        const VoiceHandle other = engine.Play({&ready, 1.0f, 1.0f, true, nullptr, "Stage/Ready"});
        RunTicks(engine, 12);  // returns: nothing waits for the decoder
        EXPECT_TRUE(engine.IsPlaying(v));
        placed = engine.StartSample(v);
        EXPECT_EQ(placed, engine.StartSample(other));
        gate.set_value();
        engine.Clips().WaitAll();
        RunTicks(engine, 13);
        heard = engine.TargetSample(13 * TICK);
        RunTicks(engine, 30);
        EXPECT_EQ(engine.DeferredPlays(), 1);
        EXPECT_EQ(engine.LateCommands(), 0);
    }
    const auto out = Recording();
    for (std::int64_t i = placed; i < 30 * 200; ++i) {
        const float otherPart = ready.Data()[2 * ((i - placed) % 700)];
        const float slowPart = i >= heard ? (1.0f + static_cast<float>(i - placed)) / 96000.0f : 0.0f;
        ASSERT_NEAR(out[static_cast<std::size_t>(2 * i)], otherPart + slowPart, 1e-6f) << "sample " << i;
    }
    const auto trace = TraceLines();
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0], std::to_string(placed) + "\tstart\tStage/Ready\tReady");
    EXPECT_EQ(trace[1], std::to_string(heard) + "\tstart\tStage/Slow\tSlow");
}

// Offline, the same Play waits for the decoder instead, so the run does not depend on thread timing.
TEST_F(OfflineEngine, OfflineAPlayWaitsForItsClip) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    AudioEngineSettings s = Settings();
    s.decoder = [opened](const std::string&, int rate, AudioClip& clip) {
        opened.wait();
        test::Fill(clip, rate, [](long, int) { return 0.125f; });
    };
    std::int64_t start;
    {
        AudioEngine engine(s);
        RunTicks(engine, 4);
        const VoiceHandle v = engine.Play({engine.Clips().Get("Slow.wav"), 1, 1, false, nullptr, "S"});
        std::thread opener([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gate.set_value();
        });
        RunTicks(engine, 5);
        opener.join();
        start = engine.StartSample(v);
        RunTicks(engine, 20);
        EXPECT_EQ(engine.DeferredPlays(), 0);
    }
    EXPECT_EQ(start, 5 * 200 + 512 + 48000 / 40);  // on its own tick's sample, not later
    const auto out = Recording();
    EXPECT_EQ(out[static_cast<std::size_t>(2 * (start - 1))], 0.0f);
    EXPECT_EQ(out[static_cast<std::size_t>(2 * start)], 0.125f);
}

TEST_F(OfflineEngine, UnloadWaitsUntilNoVoicePlaysTheClip) {
    test::WriteSound((dir / "Short.wav").string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 1000,
                     test::Sine(440, 48000));
    AudioEngine engine(Settings());
    const AudioClip* clip = engine.Clips().Load((dir / "Short.wav").string());
    const VoiceHandle v = engine.Play(Req(clip, 1, 1, false));
    RunTicks(engine, 1);
    engine.UnloadClip((dir / "Short.wav").string());
    RunTicks(engine, 2);
    EXPECT_EQ(engine.Clips().Find((dir / "Short.wav").string()), clip);  // still sounding
    RunTicks(engine, 30);
    EXPECT_FALSE(engine.IsPlaying(v));
    EXPECT_EQ(engine.Clips().Find((dir / "Short.wav").string()), nullptr);
}

TEST_F(OfflineEngine, WithoutADeviceAWindowRunsSilentAndKeepsTime) {
    test::ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    AudioEngineSettings s = Settings();
    s.offline = false;
    LogCapture log;
    AudioClip clip("Hit", 48000);
    test::Fill(clip, 500, [](long, int) { return 0.5f; });
    AudioEngine engine(s);
    EXPECT_FALSE(engine.HasDevice());
    ASSERT_EQ(log.Texts(LogLevel::WARNING).size(), 1u);
    EXPECT_EQ(log.Texts(LogLevel::WARNING)[0].rfind("AudioEngine => no audio device (", 0), 0u);
    EXPECT_NE(log.Texts(LogLevel::WARNING)[0].find("); the game runs silent"), std::string::npos);
    const VoiceHandle v = engine.Play(Req(&clip, 1, 1, false));
    RunTicks(engine, 3);
    EXPECT_TRUE(engine.IsPlaying(v));
    RunTicks(engine, 20);
    EXPECT_FALSE(engine.IsPlaying(v));
    EXPECT_EQ(engine.RenderedSamples(), 20 * 200);
}

// The window's back end with SDL's dummy driver: the device pulls the mix on its own thread, paced by
// its own clock; the game stamps its commands from that clock; the recording holds what was played.
TEST_F(OfflineEngine, TheDeviceDrivesTheMixAndTheRecordingHoldsIt) {
    test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    AudioEngineSettings s = Settings();
    s.offline = false;
    s.bufferFrames = 256;
    AudioClip clip("Hit", 48000);
    test::Fill(clip, 2400, [](long i, int) { return (1.0f + i) / 4800.0f; });
    std::int64_t start = -1;
    bool late = false;
    {
        AudioEngine engine(s);
        if (!engine.HasDevice())
            GTEST_SKIP() << "SDL's dummy audio driver is not available";
        EXPECT_TRUE(engine.PacesClock());
        const VoiceHandle v = engine.Play({&clip, 1, 1, false, nullptr, "Device/Hit"});
        const double now = engine.AudioClockSeconds();
        engine.EndTick(now);
        start = engine.StartSample(v);
        EXPECT_EQ(start, engine.TargetSample(now));
        // Wait (without asserting how long it takes) until the device has played past the clip.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (engine.RenderedSamples() < start + 2400 + 4096 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            engine.EndTick(engine.AudioClockSeconds());
        }
        ASSERT_GE(engine.RenderedSamples(), start + 2400);
        late = engine.LateCommands() > 0;
        double a = engine.AudioClockSeconds(), b = engine.AudioClockSeconds();
        EXPECT_LE(a, b);  // monotonic
    }
    const auto out = Recording();
    ASSERT_GE(out.size(), static_cast<std::size_t>(2 * (start + 2400)));
    if (late)
        GTEST_SKIP() << "the machine was too slow for the command to arrive in time";
    EXPECT_EQ(out[static_cast<std::size_t>(2 * (start - 1))], 0.0f);
    for (std::int64_t i = 0; i < 2400; ++i)
        ASSERT_EQ(out[static_cast<std::size_t>(2 * (start + i))], (1.0f + i) / 4800.0f) << i;
}

// Wireless headphones, as --audio-output-delay makes them: what is heard (and recorded) comes the delay
// later, sample for sample, on the device as offline; the mix and its trace stay on the rhythm clock.
TEST_F(OfflineEngine, AnOutputDelayHoldsWhatIsHeardBackAndLeavesTheMixOnItsSamples) {
    AudioClip clip("Click", 48000);
    test::Fill(clip, 300, [](long i, int) { return (1.0f + i) / 600.0f; });
    constexpr std::int64_t DELAY = 7200;  // 150 ms
    for (const bool device : {false, true}) {
        SCOPED_TRACE(device ? "device" : "offline");
        test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
        AudioEngineSettings s = Settings();
        s.outputDelaySeconds = 0.15;
        s.offline = !device;
        s.bufferFrames = 256;
        std::int64_t start = -1;
        bool late = false;
        {
            AudioEngine engine(s);
            if (device && !engine.HasDevice())
                GTEST_SKIP() << "SDL's dummy audio driver is not available";
            const VoiceHandle v = engine.Play({&clip, 1, 1, false, nullptr, "Calibration/Click"});
            if (device) {
                engine.EndTick(engine.AudioClockSeconds());
                start = engine.StartSample(v);
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (engine.RenderedSamples() < start + DELAY + 300 + 4096 &&
                       std::chrono::steady_clock::now() < giveUp) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    engine.EndTick(engine.AudioClockSeconds());
                }
                late = engine.LateCommands() > 0;
            } else {
                tick = 0;
                RunTicks(engine, 1);
                start = engine.StartSample(v);
                EXPECT_EQ(start, 200 + 256 + 48000 / 40) << "the mix does not move";
                RunTicks(engine, 60);  // a quarter of a second: the clip and its delay
            }
        }
        EXPECT_EQ(TraceLines().front(), std::to_string(start) + "\tstart\tCalibration/Click\tClick");
        const auto out = Recording();
        ASSERT_GE(out.size(), static_cast<std::size_t>(2 * (start + DELAY + 300)));
        if (late)
            GTEST_SKIP() << "the machine was too slow for the command to arrive in time";
        for (std::int64_t i = 0; i < start + DELAY; ++i)
            ASSERT_EQ(out[static_cast<std::size_t>(2 * i)], 0.0f)
                << "silence until the click is heard, " << i;
        for (std::int64_t i = 0; i < 300; ++i)
            ASSERT_EQ(out[static_cast<std::size_t>(2 * (start + DELAY + i))], (1.0f + i) / 600.0f) << i;
    }
}

}  // namespace
