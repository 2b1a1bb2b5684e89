// A stage that is left lets its pictures, clips and templates go, and keeps what the menu shows too; going
// back into it loads them again and plays as it did the first time, to the sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "flow/GameManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/World.h"
#include "platform/media/Sprite.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "stage/IdleGuy.h"
#include "stage/LoopIcon.h"
#include "stage/Stage.h"
#include "support/TempFolder.h"
#include "support/Traces.h"

using namespace platform;

namespace {

// The game's own scene, headless, with an offline engine that traces its voices.
class StageVisits : public ::testing::Test, private AudioEngine::OutputTap {
protected:
    StageVisits() : engine(Settings(dir)) {
        assets.decodePictures = false;  // nothing is drawn
        world.SetService<Assets>(&assets);
        world.SetService<AudioEngine>(&engine);
        world.SetService<PreferenceStore>(&prefs);
        world.AddSystem(&engine);
        world.AddSystem(&assets);
        engine.SetOutputTap(this);
    }
    ~StageVisits() override {
        engine.SetOutputTap(nullptr);
        world.RemoveSystem(&assets);
        world.RemoveSystem(&engine);
    }
    static AudioEngineSettings Settings(const test::TempFolder& dir) {
        AudioEngineSettings s;
        s.offline = true;
        s.tracePath = (dir / "trace.tsv").string();
        return s;
    }
    void Write(const float* interleaved, std::int64_t frames) override {
        output.insert(output.end(), interleaved, interleaved + 2 * frames);
    }
    void Seconds(double s) {
        for (int i = 0, n = static_cast<int>(s * 240 + 0.5); i < n; ++i)
            world.Tick();
    }

    // What a visit heard: each start of the performer, in samples from the drop, with its clip; and the
    // mix's first two seconds from the drop on.
    struct Visit {
        std::vector<std::pair<long long, std::string>> starts;
        std::vector<float> heard;
    };
    /// Stage 1 from the menu, icon 1 dropped on the second character, five seconds of it, back to the menu.
    Visit Play() {
        quibblo::GameManager* game = quibblo::GameManager::Instance();
        game->StartNewStage(1);
        Seconds(1);  // the row of characters comes in
        quibblo::Stage* stage = game->CurrentStage();
        EXPECT_NE(stage, nullptr);
        if (!stage)
            return {};
        auto* icon = stage->GetGameObject().Find("LoopBar/LoopIcon 1")->GetComponent<quibblo::LoopIcon>();
        const std::size_t traced = test::ReadAudioTrace(dir / "trace.tsv").size();
        stage->Drop(*icon, *stage->idleGuyList.at(1));
        const std::int64_t drop = engine.TargetSample(world.GameTime());
        const auto heardFrom = static_cast<std::size_t>(2 * drop);  // the tap has had every sample since 0
        Seconds(5);
        EXPECT_TRUE(assets.Holds<AudioClip>(LOOP)) << "held while the stage is up";
        Visit visit;
        const std::vector<test::AudioTraceLine> trace = test::ReadAudioTrace(dir / "trace.tsv");
        for (std::size_t i = traced; i < trace.size(); ++i)
            if (trace[i].what == "start" && trace[i].path.ends_with("Beatboxer 2"))
                visit.starts.emplace_back(trace[i].sample - drop, trace[i].clip);
        visit.heard.assign(output.begin() + static_cast<std::ptrdiff_t>(heardFrom),
                           output.begin() + static_cast<std::ptrdiff_t>(heardFrom + 2 * 96000));
        game->HandleRequestExitStage();
        Seconds(1);  // the stage goes 0.2 s later; its voices fade out
        return visit;
    }

    static constexpr const char* LOOP = "music/stage1/p01_loop1.flac";
    // The World goes first: its objects' last hooks reach the store, the engine and the preferences.
    test::TempFolder dir{"stage-visits"};
    MemoryPreferenceStore prefs;
    AudioEngine engine;
    Assets assets{std::string(QUIBBLO_BUILD_DIR) + "/assets", &world};
    World world;
    std::vector<float> output;
};

TEST_F(StageVisits, ALeftStageLetsItsAssetsGoKeepsTheMenusAndPlaysTheSameWhenEnteredAgain) {
    ASSERT_TRUE(LoadScene(world, assets, "scenes/main.json"));
    Seconds(0.5);
    ASSERT_NE(quibblo::GameManager::Instance(), nullptr);
    ASSERT_TRUE(assets.Holds<Sprite>("art/stage1/characters/p01/body.png")) << "the menu's card shows it";

    const Visit first = Play();
    ASSERT_GE(first.starts.size(), 1u);
    ASSERT_GT(*std::max_element(first.heard.begin(), first.heard.end()), 0.05f) << "the performer was heard";
    EXPECT_EQ(quibblo::GameManager::Instance()->CurrentStage(), nullptr);
    for (const char* own : {"art/stage1/characters/p01/mouth_open.png", "art/stage1/backgrounds/bg1.png"})
        EXPECT_FALSE(assets.Holds<Sprite>(own)) << own;
    EXPECT_FALSE(assets.Holds<AudioClip>(LOOP));
    EXPECT_FALSE(assets.Holds<Template>("templates/stage1/beatboxer_01.json"));
    EXPECT_EQ(engine.Clips().Find(assets.FullPath(LOOP)), nullptr) << "its samples are freed";
    EXPECT_TRUE(assets.Holds<Sprite>("art/stage1/characters/p01/body.png")) << "the menu still shows it";
    EXPECT_TRUE(assets.Holds<Template>("templates/stage_1.json")) << "the menu makes the stage from it";

    const Visit second = Play();
    EXPECT_EQ(second.starts, first.starts);
    EXPECT_TRUE(second.heard == first.heard) << "the mix after the drop sounds the same, sample for sample";
    EXPECT_EQ(engine.LateCommands(), 0);
}

}  // namespace
