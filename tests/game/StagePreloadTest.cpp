// A stage starts decoding its performers' clips as soon as it is created, so that a drop never waits.
#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "support/LogCapture.h"

using namespace platform;

TEST(StagePreloadTest, TheStagesClipsAreDecodingBeforeAnyDrop) {
    AudioEngineSettings settings;
    settings.offline = true;
    AudioEngine audio(settings);
    {
        World world;
        Assets assets(std::string(QUIBBLO_BUILD_DIR) + "/assets", &world);
        world.SetService<Assets>(&assets);
        world.SetService<AudioEngine>(&audio);
        world.AddSystem(&audio);
        const std::string clip = assets.FullPath("music/stage1/p07_loop2.flac");
        EXPECT_EQ(audio.Clips().Find(clip), nullptr);

        LogCapture log;
        const Template* stage = assets.Load<Template>("templates/stage_1.json");
        ASSERT_NE(stage, nullptr);
        GameObject* root = stage->Instantiate(world, nullptr, &assets);
        ASSERT_NE(root, nullptr);
        EXPECT_NE(audio.Clips().Find(clip), nullptr) << "asked for when the stage was created";
        EXPECT_TRUE(log.Texts(LogLevel::ERROR).empty());

        world.Tick();
        EXPECT_EQ(world.FindActiveByName("Beatboxer 7"), nullptr) << "loading makes no performer";
        std::size_t roots = world.RootCount();
        world.Tick();
        EXPECT_EQ(world.RootCount(), roots) << "the copies read for their assets are gone";
        EXPECT_EQ(roots, 1u);
        world.RemoveSystem(&audio);
    }
}
