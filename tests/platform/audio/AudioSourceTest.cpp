#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Template.h"
#include "support/LogCapture.h"
#include "support/SoundFiles.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

// A World at 240 ticks a second with an offline engine that records and traces.
class AudioSourceWorld : public ::testing::Test {
protected:
    AudioSourceWorld() {
        AudioEngineSettings s;
        s.offline = true;
        s.recordPath = (dir / "out.wav").string();
        s.recordEncoding = WavWriter::Encoding::FLOAT_32;
        s.tracePath = (dir / "trace.tsv").string();
        engine = std::make_unique<AudioEngine>(s);
        world.SetService<AudioEngine>(engine.get());
        world.AddSystem(engine.get());
        stage = world.CreateGameObject("Stage");
        singer = world.CreateGameObject("Singer", stage);
        test::Fill(loop, 1200, [](long i, int) { return 0.3f * (1.0f + i) / 1200.0f; });
        test::Fill(hit, 300, [](long, int) { return 0.1f; });
    }
    ~AudioSourceWorld() override {
        world.RemoveSystem(engine.get());
        world.SetService<AudioEngine>(nullptr);
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            world.Tick();
    }
    std::vector<std::string> Trace() {
        engine.reset();  // closes the files
        return dir.ReadLines("trace.tsv");
    }

    test::TempFolder dir{"audio"};
    std::unique_ptr<AudioEngine> engine;
    World world;
    GameObject* stage;
    GameObject* singer;
    AudioClip loop{"Loop_1", 48000};
    AudioClip hit{"Tap", 48000};
};

TEST_F(AudioSourceWorld, PlaysFromTheStartUntilTheClipEndsOrStop) {
    auto* source = singer->AddComponent<AudioSource>();
    EXPECT_FALSE(source->IsPlaying());
    source->clip = &loop;
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    Ticks(5);  // 1000 samples: the 1200-frame clip still sounds
    EXPECT_TRUE(source->IsPlaying());
    Ticks(2);
    EXPECT_FALSE(source->IsPlaying());

    source->loop = true;
    source->Play();
    Ticks(50);
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    Ticks(1);
    const auto trace = Trace();
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_NE(trace[0].find("\tstart\tStage/Singer\tLoop_1"), std::string::npos);
    EXPECT_NE(trace[1].find("\tstop\tStage/Singer\tLoop_1"), std::string::npos);
    // The stop of a one-shot lands exactly a clip's length after its start.
    EXPECT_EQ(std::stoll(trace[1]) - std::stoll(trace[0]), 1200);
}

TEST_F(AudioSourceWorld, PlayOneShotLayersASoundAndKeepsTheClip) {
    auto* source = singer->AddComponent<AudioSource>();
    source->clip = &loop;
    source->loop = true;
    source->Play();
    Ticks(1);
    source->PlayOneShot(&hit, 0.5f);
    source->PlayOneShot(&hit);
    EXPECT_EQ(source->clip, &loop);
    Ticks(100);
    EXPECT_TRUE(source->IsPlaying());  // the loop goes on under the one-shots
    EXPECT_TRUE(engine->KeepsTime());
    source->Stop();
    Ticks(1);

    // A source that plays only a one-shot counts as playing until it has ended; a one-shot keeps time with
    // nothing, so the mix keeps no time under it.
    auto* sfx = stage->AddComponent<AudioSource>();
    sfx->PlayOneShot(&hit);
    EXPECT_TRUE(sfx->IsPlaying());
    Ticks(2);  // its first tick's sample and 200 later: 300 frames still sound
    EXPECT_TRUE(sfx->IsPlaying());
    EXPECT_FALSE(engine->KeepsTime());
    Ticks(1);  // 400 samples on: over
    EXPECT_FALSE(sfx->IsPlaying());
    EXPECT_EQ(sfx->clip, nullptr);
}

TEST_F(AudioSourceWorld, AVolumeWrittenEveryTickReachesTheVoiceSmoothly) {
    AudioClip dc("Dc", 48000);
    test::Fill(dc, 4800, [](long, int) { return 0.5f; });
    auto* source = singer->AddComponent<AudioSource>();
    source->clip = &dc;
    source->loop = true;
    source->Play();
    Ticks(20);
    // A fade as a performer writes it: a new volume each tick, down to silence in 0.2 s.
    for (int i = 1; i <= 48; ++i) {
        source->volume = 1.0f - i / 48.0f;
        Ticks(1);
    }
    Ticks(20);
    engine.reset();
    const auto out = test::ReadSound((dir / "out.wav").string());
    std::size_t first = 0;
    while (first < out.size() && out[first] == 0.0f)
        first += 2;
    ASSERT_LT(first, out.size());
    float worst = 0;  // from the first sample on: the start itself is not ramped, the fade is
    for (std::size_t i = first + 2; i < out.size(); i += 2)
        worst = std::max(worst, std::fabs(out[i] - out[i - 2]));
    EXPECT_LE(worst, 0.5f / VoiceMixer::RAMP_FRAMES);
    EXPECT_EQ(out[out.size() - 2], 0.0f);
    EXPECT_NEAR(out[2 * 3000], 0.5f, 1e-6f);
}

// Mute takes a playing loop down to silence in 20 ms without a step and brings it back the same way;
// the voice plays on meanwhile, so it comes back where it would have been.
TEST_F(AudioSourceWorld, MuteRampsTheVoiceDownAndUpOverTwentyMilliseconds) {
    AudioClip ramp("Ramp", 48000);
    test::Fill(ramp, 48000, [](long i, int) { return 0.25f + 0.5f * static_cast<float>(i) / 48000; });
    auto* source = singer->AddComponent<AudioSource>();
    source->clip = &ramp;
    source->Play();
    Ticks(10);
    source->mute = true;
    Ticks(20);
    source->mute = false;
    Ticks(20);
    const std::int64_t start = engine->TargetSample(1 / 240.0);  // the Play's tick, the first
    const std::int64_t muteAt = start + 10 * 200, unmuteAt = muteAt + 20 * 200;
    engine.reset();
    const auto out = test::ReadSound((dir / "out.wav").string());
    auto at = [&](std::int64_t frame) { return out[static_cast<std::size_t>(2 * frame)]; };
    auto clip = [&](std::int64_t frame) { return 0.25f + 0.5f * static_cast<float>(frame - start) / 48000; };
    const std::int64_t rampFrames = 960;  // 20 ms
    EXPECT_NEAR(at(muteAt - 1), clip(muteAt - 1), 1e-6f);
    EXPECT_EQ(at(muteAt + rampFrames), 0.0f);
    EXPECT_GT(at(muteAt + rampFrames - 48), 0.0f) << "the ramp takes the whole 20 ms, not less";
    EXPECT_EQ(at(unmuteAt), 0.0f);
    EXPECT_NEAR(at(unmuteAt + rampFrames), clip(unmuteAt + rampFrames), 1e-6f) << "back in time";
    float worst = 0;
    for (std::int64_t f = start + 1; f < unmuteAt + 2 * rampFrames; ++f)
        worst = std::max(worst, std::fabs(at(f) - at(f - 1)));
    EXPECT_LE(worst, 0.75f / rampFrames + 1e-5f) << "no step bigger than the ramp's";
}

// Only the state at the end of a tick reaches the voices: a loop started in the tick that mutes it
// starts silent, and one muted and unmuted within a tick is never touched.
TEST_F(AudioSourceWorld, ASoundStartedInTheTickThatMutesItStartsSilent) {
    AudioClip dc("Dc", 48000);
    test::Fill(dc, 4800, [](long, int) { return 0.5f; });
    auto* early = singer->AddComponent<AudioSource>();
    auto* late = singer->AddComponent<AudioSource>();
    early->clip = late->clip = &dc;
    early->Play();
    early->mute = true;
    late->mute = true;
    late->Play();
    Ticks(2);
    auto* both = stage->AddComponent<AudioSource>();
    both->clip = &dc;
    both->Play();
    both->mute = true;
    both->mute = false;
    Ticks(20);
    const std::int64_t bothStart = engine->TargetSample(3 / 240.0);
    engine.reset();
    const auto out = test::ReadSound((dir / "out.wav").string());
    ASSERT_GT(out.size(), static_cast<std::size_t>(2 * bothStart + 2000));
    for (std::size_t i = 0; i < out.size(); i += 2)
        ASSERT_EQ(out[i], i < static_cast<std::size_t>(2 * bothStart) ? 0.0f : 0.5f) << "frame " << i / 2;
}

TEST_F(AudioSourceWorld, DisablingASourceStopsIt) {
    auto* source = singer->AddComponent<AudioSource>();
    source->clip = &loop;
    source->loop = true;
    source->Play();
    Ticks(2);
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying());
}

TEST(AudioSourceAlone, WithoutAnEngineItWarnsOnceAndStaysSilent) {
    World world;
    GameObject* g = world.CreateGameObject("Lonely");
    AudioClip clip("Clip", 48000);
    test::Fill(clip, 100, [](long, int) { return 0.1f; });
    LogCapture log;
    auto* source = g->AddComponent<AudioSource>();
    source->clip = &clip;
    source->Play();
    source->PlayOneShot(&clip);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(log.Texts(LogLevel::WARNING),
              std::vector<std::string>{"AudioSource => no audio engine; \"Lonely\" stays silent"});
}

// A template names its clip and output group by asset path; a source set to play on awake starts when
// the template is copied, through the engine's shared clip.
TEST_F(AudioSourceWorld, ATemplateSourceGetsItsClipAndGroupAndPlaysOnAwake) {
    const auto root = dir.Path() / "assets";
    std::filesystem::create_directories(root / "audio");
    std::filesystem::create_directories(root / "loops");
    std::filesystem::copy_file(std::string(QUIBBLO_SOURCE_DIR) + "/assets/audio/mixer.json",
                               root / "audio/mixer.json");
    ASSERT_TRUE(test::WriteSound((root / "loops/Beat_01.wav").string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                 44100, 1, 44100, test::Sine(440, 44100)));
    Assets assets(root.string(), &world);
    LogCapture log;
    auto tmpl = Template::Parse(R"({ "name": "Performer", "components": [
        { "type": "AudioSource", "clip": "loops/Beat_01.wav", "volume": 0.5, "pitch": 1, "loop": true,
          "playOnAwake": true, "outputAudioMixerGroup": "audio/mixer.json#Sfx" } ] })",
                                "templates/performer.json");
    ASSERT_NE(tmpl, nullptr);
    GameObject* performer = tmpl->Instantiate(world, stage, &assets);
    ASSERT_NE(performer, nullptr);
    EXPECT_TRUE(log.Texts(LogLevel::ERROR).empty()) << log.Texts(LogLevel::ERROR)[0];
    auto* source = performer->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->clip, nullptr);
    ASSERT_NE(source->outputAudioMixerGroup, nullptr);
    EXPECT_EQ(source->outputAudioMixerGroup->Name(), "Sfx");
    EXPECT_EQ(source->outputAudioMixerGroup->Index(), engine->Mixer().FindGroup("Sfx")->Index());
    EXPECT_EQ(source->clip->Resolve(), engine->Clips().Get((root / "loops/Beat_01.wav").string()));
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
    EXPECT_TRUE(source->loop);
    EXPECT_TRUE(source->IsPlaying());
    Ticks(3);
    EXPECT_NEAR(source->clip->Length(), 1.0, 1e-4);
    const auto trace = Trace();
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_NE(trace[0].find("\tstart\tStage/Performer\tBeat_01"), std::string::npos);
}

}  // namespace
