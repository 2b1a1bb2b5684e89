// A stage's clips go with the stage: the asset store lets them go at the end of the tick the stage went in,
// and the engine frees their samples only once the mixer has let go of them (a voice fading out after its
// source went still reads them). A stage that loads the clip again in the meantime keeps it.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "support/SoundFiles.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

constexpr const char* LOOP = "loops/Beat_01.wav";

class ClipRelease : public ::testing::Test {
protected:
    ClipRelease() {
        std::filesystem::create_directories(dir / "loops");
        test::WriteSound((dir / LOOP).string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 48000,
                         test::Sine(440, 48000));
        AudioEngineSettings s;
        s.offline = true;
        s.recordPath = (dir / "out.wav").string();
        s.recordEncoding = WavWriter::Encoding::FLOAT_32;
        engine = std::make_unique<AudioEngine>(s);
        world.SetService<AudioEngine>(engine.get());
        world.SetService<Assets>(&assets);
        world.AddSystem(engine.get());
        world.AddSystem(&assets);
        for (const bool playing : {true, false})
            performers.push_back(
                Template::Parse(std::string(R"({ "name": "Performer", "components": [ { "type": "AudioSource",
                    "clip": "loops/Beat_01.wav", "loop": true, "playOnAwake": )") +
                                    (playing ? "true" : "false") + " } ] }",
                                "templates/performer.json"));
    }
    ~ClipRelease() override {
        world.RemoveSystem(&assets);
        FinishEngine();
    }
    /// Takes the engine out of the World and closes its recording.
    void FinishEngine() {
        world.RemoveSystem(engine.get());
        world.SetService<AudioEngine>(nullptr);
        engine.reset();
    }
    /// A stage whose performer sings the loop (or only has it loaded, as a pick-up loads one ahead), its
    /// assets in a scope of its own, as the game makes one.
    AudioSource* SingingStage(bool singing = true) {
        const int scope = assets.OpenScope();
        GameObject* stage = world.CreateGameObject("Stage");
        assets.TieScope(scope, *stage);
        Assets::Within within(&assets, scope);
        GameObject* copy = performers[singing ? 0 : 1]->Instantiate(world, stage, &assets);
        return copy ? copy->GetComponent<AudioSource>() : nullptr;
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            world.Tick();
    }
    const AudioClip* Cached() const { return engine->Clips().Find((dir / LOOP).string()); }

    test::TempFolder dir{"clip-release"};
    World world;
    Assets assets{dir.Path().string(), &world};
    std::unique_ptr<AudioEngine> engine;
    std::vector<std::unique_ptr<Template>> performers;
};

TEST_F(ClipRelease, TheSamplesAreFreedOnlyOnceTheFadeOfTheLastVoiceIsOver) {
    AudioSource* source = SingingStage();
    ASSERT_NE(source, nullptr);
    Ticks(240);
    const std::int64_t stopped = engine->TargetSample(world.GameTime() + world.GetSettings().fixedStep);
    world.Destroy(source->GetGameObject().GetParent());
    Ticks(1);
    EXPECT_FALSE(assets.Holds<AudioClip>(LOOP)) << "the store let it go with the stage";
    Ticks(3);
    EXPECT_NE(Cached(), nullptr) << "the voice's fade, a lead later, still reads it";
    Ticks(30);
    EXPECT_EQ(Cached(), nullptr) << "freed once the mixer let go of it";

    // The fade was heard whole: the loop sounds up to the stop's sample and fades over the ramp.
    FinishEngine();
    const std::vector<float> out = test::ReadSound((dir / "out.wav").string());
    float before = 0, during = 0, after = 0;
    for (std::int64_t i = stopped - 200; i < stopped; ++i)
        before = std::max(before, std::abs(out[static_cast<std::size_t>(2 * i)]));
    for (std::int64_t i = stopped; i < stopped + VoiceMixer::RAMP_FRAMES; ++i)
        during = std::max(during, std::abs(out[static_cast<std::size_t>(2 * i)]));
    for (std::int64_t i = stopped + VoiceMixer::RAMP_FRAMES; i < stopped + 2000; ++i)
        after = std::max(after, std::abs(out[static_cast<std::size_t>(2 * i)]));
    EXPECT_GT(before, 0.4f);
    EXPECT_GT(during, 0.01f);
    EXPECT_EQ(after, 0.0f);
}

TEST_F(ClipRelease, AStageThatLoadsTheClipBeforeItIsFreedKeepsItAndOneAfterReadsItAgain) {
    AudioSource* first = SingingStage();
    ASSERT_NE(first, nullptr);
    Ticks(10);
    world.Destroy(first->GetGameObject().GetParent());
    Ticks(1);
    // The next stage loads the clip while the old voice still fades, and plays it only after the fade:
    // the engine's unload was taken back.
    AudioSource* second = SingingStage(false);
    ASSERT_NE(second, nullptr);
    Ticks(60);
    ASSERT_NE(Cached(), nullptr);
    second->Play();
    Ticks(60);
    EXPECT_EQ(second->clip->Resolve(), Cached());
    EXPECT_TRUE(second->IsPlaying());

    world.Destroy(second->GetGameObject().GetParent());
    Ticks(30);
    EXPECT_EQ(Cached(), nullptr);
    AudioSource* third = SingingStage();
    ASSERT_NE(third, nullptr);
    Ticks(5);
    ASSERT_NE(Cached(), nullptr);
    EXPECT_EQ(third->clip->Resolve(), Cached());
    EXPECT_EQ(third->clip->Frames(), 48000) << "decoded again, whole";
}

}  // namespace
