#include "platform/audio/VoiceMixer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioClip.h"
#include "support/SoundFiles.h"

using namespace platform;

namespace {

AudioCommand Start(std::uint16_t voice, const AudioClip& clip, std::int64_t target, float volume = 1.0f,
                   bool loop = false, std::uint16_t group = 0, float pitch = 1.0f) {
    AudioCommand c;
    c.type = AudioCommand::Type::START;
    c.voice = voice;
    c.clip = &clip;
    c.targetSample = target;
    c.value = volume;
    c.loop = loop;
    c.group = group;
    c.pitch = pitch;
    return c;
}

AudioCommand VoiceCommand(AudioCommand::Type type, std::uint16_t voice, std::int64_t target,
                          float value = 0) {
    AudioCommand c;
    c.type = type;
    c.voice = voice;
    c.targetSample = target;
    c.value = value;
    c.pitch = value;
    return c;
}

AudioCommand GroupCommand(AudioCommand::Type type, std::uint16_t group, std::int64_t target, float db,
                          std::int16_t parent = 0) {
    AudioCommand c;
    c.type = type;
    c.group = group;
    c.parent = parent;
    c.targetSample = target;
    c.value = db;
    return c;
}

// Renders `frames` frames in buffers of `buffer`, as a device would pull them.
std::vector<float> Render(VoiceMixer& mixer, int frames, int buffer) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    for (int at = 0; at < frames; at += buffer)
        mixer.Render(out.data() + 2 * at, std::min(buffer, frames - at));
    return out;
}

// Each frame names its own index, so the output shows exactly which frame sounds where.
void IndexClip(AudioClip& clip, long frames) {
    test::Fill(clip, frames, [](long i, int ch) { return (ch == 0 ? 1.0f : -1.0f) * (i + 1) / 2048.0f; });
}

struct StartCase {
    int buffer;
    std::int64_t target;
};

class VoiceMixerStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(VoiceMixerStart, BeginsExactlyOnItsTargetSampleWhateverTheBuffer) {
    const auto [buffer, target] = GetParam();
    AudioClip clip;
    IndexClip(clip, 300);
    VoiceMixer mixer;
    ASSERT_TRUE(mixer.Send(Start(3, clip, target)));
    const auto out = Render(mixer, 2048, buffer);
    for (std::int64_t i = 0; i < 2048; ++i) {
        const std::int64_t k = i - target;
        const float want = (k >= 0 && k < 300) ? (k + 1) / 2048.0f : 0.0f;
        ASSERT_EQ(out[static_cast<std::size_t>(2 * i)], want) << "sample " << i;
        ASSERT_EQ(out[static_cast<std::size_t>(2 * i + 1)], -want) << "sample " << i;
    }
    EXPECT_EQ(mixer.LateCommands(), 0);
    EXPECT_EQ(mixer.SamplePosition(), 2048);
}

INSTANTIATE_TEST_SUITE_P(Buffers, VoiceMixerStart,
                         ::testing::Values(StartCase{512, 0}, StartCase{512, 1}, StartCase{512, 511},
                                           StartCase{512, 512}, StartCase{512, 700}, StartCase{256, 1000},
                                           StartCase{64, 333}, StartCase{37, 1500}, StartCase{2048, 1747}));

// A start that reaches the mixer after its sample sounds at once, in phase: from the frame it would have
// reached by now, as a loop that started on time would be; it is counted.
TEST(VoiceMixer, ALateStartBeginsInPhaseAndIsCounted) {
    AudioClip clip;
    IndexClip(clip, 1000);
    VoiceMixer mixer;
    Render(mixer, 1000, 500);
    mixer.Send(Start(0, clip, 400));   // 600 samples too late
    mixer.Send(Start(1, clip, 1200));  // in time
    const auto out = Render(mixer, 500, 500);
    EXPECT_EQ(out[0], 601 / 2048.0f);  // the late one is at its frame 600 on the first sample rendered
    EXPECT_EQ(out[2 * 199], 800 / 2048.0f);
    EXPECT_EQ(out[2 * 200], (801 + 1) / 2048.0f);  // the one in time joins on 1200
    EXPECT_EQ(mixer.LateCommands(), 1);

    // A one-shot whose time has passed altogether is over before it sounds.
    AudioClip shortClip;
    IndexClip(shortClip, 100);
    mixer.Send(Start(2, shortClip, 1100));  // 400 late, 100 long
    const auto after = Render(mixer, 100, 100);
    EXPECT_EQ(after[0], 301 / 2048.0f) << "only the one in time still plays, at its frame 300";
    EXPECT_EQ(mixer.LateCommands(), 2);
}

// A compact clip (16-bit samples) mixes to the very values of the float clip it was made from, when those
// are 16-bit values; a mono clip plays the same on both sides.
TEST(VoiceMixer, CompactAndMonoClipsMixAsTheirFloatStereoTwins) {
    std::vector<float> mono(3000), stereo(6000);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        mono[i] = static_cast<float>(static_cast<int>((i * 7919) % 20000) - 10000) / 32768.0f;
        stereo[2 * i] = stereo[2 * i + 1] = mono[i];
    }
    struct Case {
        const char* name;
        int channels;
        bool compact;
    } cases[] = {{"float stereo", 2, false},
                 {"compact stereo", 2, true},
                 {"float mono", 1, false},
                 {"compact mono", 1, true}};
    std::vector<float> reference;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioClip clip("c", 48000);
        AudioClip::Fill(clip, c.channels, c.channels == 1 ? mono : stereo, c.compact);
        ASSERT_EQ(clip.Frames(), 3000);
        EXPECT_EQ(clip.Channels(), c.channels);
        EXPECT_EQ(clip.CompactData() != nullptr, c.compact);
        VoiceMixer mixer;
        // Straight, at a pitch (interpolated), and ramping in volume: every path of the mixer.
        mixer.Send(Start(0, clip, 10, 0.5f, true));
        mixer.Send(Start(1, clip, 20, 0.25f, false, 0, 1.37f));
        mixer.Send(VoiceCommand(AudioCommand::Type::SET_VOLUME, 0, 700, 0.9f));
        const auto out = Render(mixer, 8000, 512);
        if (reference.empty())
            reference = out;
        else
            ASSERT_EQ(out, reference);
    }
}

TEST(VoiceMixer, AVolumeChangeSlidesInsteadOfJumping) {
    AudioClip dc;
    test::Fill(dc, 1000, [](long, int) { return 0.7f; });  // below the limiter's threshold
    VoiceMixer mixer;
    mixer.Send(Start(0, dc, 0, 1.0f, true));
    mixer.Send(VoiceCommand(AudioCommand::Type::SET_VOLUME, 0, 700, 0.05f));
    mixer.Send(VoiceCommand(AudioCommand::Type::SET_VOLUME, 0, 1500, 1.0f));
    const auto out = Render(mixer, 3000, 128);

    float worst = 0;
    for (std::size_t i = 2; i < out.size(); i += 2)
        worst = std::max(worst, std::fabs(out[i] - out[i - 2]));
    // 0.7 × 0.95 spread over the ramp; an unramped change would jump by 0.665 in one sample.
    const float ramp = 0.7f * 0.95f / VoiceMixer::RAMP_FRAMES;
    EXPECT_LE(worst, ramp * 1.01f);
    EXPECT_EQ(out[2 * 699], 0.7f);                                              // untouched before the change
    EXPECT_NEAR(out[2 * (700 + VoiceMixer::RAMP_FRAMES + 10)], 0.035f, 1e-6f);  // arrived after the ramp
    EXPECT_NEAR(out[2 * 2999], 0.7f, 1e-6f);
}

TEST(VoiceMixer, AStopFadesOutThenFreesTheVoiceAndTheClip) {
    AudioClip dc;
    test::Fill(dc, 48000, [](long, int) { return 0.5f; });
    VoiceMixer mixer;
    mixer.Send(Start(7, dc, 0));
    mixer.Send(VoiceCommand(AudioCommand::Type::STOP, 7, 1000));
    const auto out = Render(mixer, 2000, 512);
    EXPECT_EQ(out[2 * 999], 0.5f);
    EXPECT_GT(out[2 * 1001], 0.0f);  // still fading
    EXPECT_EQ(out[2 * (1000 + VoiceMixer::RAMP_FRAMES)], 0.0f);
    float worst = 0;
    for (std::size_t i = 2; i < out.size(); i += 2)
        worst = std::max(worst, std::fabs(out[i] - out[i - 2]));
    EXPECT_LE(worst, 0.5f / VoiceMixer::RAMP_FRAMES * 1.01f);

    AudioMessage m;
    bool released = false, ended = false;
    while (mixer.Receive(m)) {
        EXPECT_EQ(m.voice, 7);
        released |= m.type == AudioMessage::Type::CLIP_RELEASED && m.clip == &dc;
        ended |= m.type == AudioMessage::Type::VOICE_ENDED;
    }
    EXPECT_TRUE(released);
    EXPECT_TRUE(ended);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(VoiceMixer, AOneShotEndsByItselfAndSaysSo) {
    AudioClip clip;
    IndexClip(clip, 300);
    VoiceMixer mixer;
    mixer.Send(Start(2, clip, 10));
    Render(mixer, 1024, 256);
    AudioMessage m;
    int messages = 0;
    while (mixer.Receive(m))
        ++messages;
    EXPECT_EQ(messages, 2);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(VoiceMixer, ALoopWrapsWithoutAGapOrAnExtraFrame) {
    AudioClip clip;
    IndexClip(clip, 100);
    VoiceMixer mixer;
    mixer.Send(Start(0, clip, 0, 1.0f, true));
    const auto out = Render(mixer, 1000, 64);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(out[static_cast<std::size_t>(2 * i)], (i % 100 + 1) / 2048.0f) << i;
}

TEST(VoiceMixer, PitchReadsTheClipFasterOrSlowerWithInterpolation) {
    AudioClip clip;
    IndexClip(clip, 400);
    {
        VoiceMixer mixer;
        mixer.Send(Start(0, clip, 0, 1.0f, false, 0, 2.0f));
        const auto out = Render(mixer, 300, 128);
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(out[static_cast<std::size_t>(2 * i)], (2 * i + 1) / 2048.0f) << i;
        EXPECT_EQ(out[2 * 200], 0.0f);  // done in half the time
    }
    {
        VoiceMixer mixer;
        mixer.Send(Start(0, clip, 0, 1.0f, false, 0, 0.5f));
        const auto out = Render(mixer, 600, 128);
        for (int i = 0; i < 600; ++i) {
            ASSERT_NEAR(out[static_cast<std::size_t>(2 * i)], (i / 2.0f + 1) / 2048.0f, 1e-6f) << i;
        }
    }
}

struct GainCase {
    float db;
    float expectedGain;
};

class VoiceMixerGroupGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(VoiceMixerGroupGain, ScalesItsVoicesByTheDecibels) {
    const auto [db, gain] = GetParam();
    AudioClip dc;
    test::Fill(dc, 100, [](long, int) { return 0.2f; });
    VoiceMixer mixer;
    mixer.Send(GroupCommand(AudioCommand::Type::SET_GROUP_PARENT, 2, 0, 0, VoiceMixer::MASTER_GROUP));
    mixer.Send(GroupCommand(AudioCommand::Type::SET_GROUP_GAIN, 2, 0, db));
    mixer.Send(Start(0, dc, 1000, 1.0f, true, 2));
    mixer.Send(Start(1, dc, 1000, 1.0f, true, 0));  // straight into the master, untouched
    const auto out = Render(mixer, 2000, 512);
    EXPECT_NEAR(out[2 * 1500], 0.2f * gain + 0.2f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Decibels, VoiceMixerGroupGain,
                         ::testing::Values(GainCase{0.0f, 1.0f}, GainCase{-6.0206f, 0.5f},
                                           GainCase{-20.0f, 0.1f}, GainCase{-80.0f, 0.0f},
                                           GainCase{6.0206f, 2.0f}));

TEST(VoiceMixer, NestedGroupsMultiplyAndAGroupGainChangeIsRamped) {
    AudioClip dc;
    test::Fill(dc, 100, [](long, int) { return 0.4f; });
    VoiceMixer mixer;
    // Master <- Sfx(1) <- Taps(2); given child first, so the tree must be ordered by the mixer.
    mixer.Send(GroupCommand(AudioCommand::Type::SET_GROUP_PARENT, 2, 0, 0, 1));
    mixer.Send(GroupCommand(AudioCommand::Type::SET_GROUP_PARENT, 1, 0, 0, 0));
    mixer.Send(GroupCommand(AudioCommand::Type::SET_GROUP_GAIN, 1, 0, -6.0206f));
    mixer.Send(GroupCommand(AudioCommand::Type::SET_GROUP_GAIN, 2, 0, -6.0206f));
    mixer.Send(Start(0, dc, 0, 1.0f, true, 2));
    mixer.Send(GroupCommand(AudioCommand::Type::SET_GROUP_GAIN, 0, 2000, -80.0f));
    const auto out = Render(mixer, 3000, 300);
    EXPECT_NEAR(out[2 * 1000], 0.1f, 1e-5f);
    EXPECT_EQ(out[2 * 2999], 0.0f);
    float worst = 0;
    for (std::size_t i = 2 * 1000; i < out.size(); i += 2)
        worst = std::max(worst, std::fabs(out[i] - out[i - 2]));
    EXPECT_LE(worst, 0.1f / VoiceMixer::RAMP_FRAMES * 1.01f);
}

TEST(VoiceMixer, TheLimiterKeepsSevenFullScaleLoopsUnderFullScale) {
    // Seven loops at full scale, in phase at the start, the worst case for a sum.
    std::vector<std::unique_ptr<AudioClip>> loops;
    VoiceMixer mixer;
    const double hz[7] = {55, 110, 165, 220, 330, 440, 660};
    for (int v = 0; v < 7; ++v) {
        loops.push_back(std::make_unique<AudioClip>("loop", 48000));
        test::Fill(*loops.back(), 48000,
                   [&](long i, int) { return static_cast<float>(std::cos(2 * M_PI * hz[v] * i / 48000.0)); });
        mixer.Send(Start(static_cast<std::uint16_t>(v), *loops.back(), 0, 1.0f, true));
    }
    const auto out = Render(mixer, 48000 * 2, 512);
    float peak = 0;
    float worstStep = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out[i]));
        peak = std::max(peak, std::fabs(out[i]));
        if (i >= 2)
            worstStep = std::max(worstStep, std::fabs(out[i] - out[i - 2]));
    }
    EXPECT_LT(peak, 1.0f);
    EXPECT_LE(peak, VoiceMixer::LIMITER_CEILING);
    // Soft, not a brick wall: no sample jumps further than the unlimited sum could (7 × the steepest cosine).
    EXPECT_LT(worstStep, 7 * 2 * M_PI * 660 / 48000.0);
}

TEST(VoiceMixer, TheLimiterLeavesQuietMusicUntouched) {
    AudioClip clip;
    test::Fill(clip, 4800, [](long i, int) { return 0.75f * static_cast<float>(std::sin(i * 0.01)); });
    VoiceMixer mixer;
    mixer.Send(Start(0, clip, 0));
    const auto out = Render(mixer, 4800, 480);
    for (long i = 0; i < 4800; ++i)
        ASSERT_EQ(out[static_cast<std::size_t>(2 * i)], clip.Data()[2 * i]) << i;
}

}  // namespace
