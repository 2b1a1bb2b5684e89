// A stage loads a performer's clips when its loop icon is picked up, in the background, so that the drop
// finds them decoded; the performers nobody reaches for are never loaded.
#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "stage/LoopIcon.h"
#include "stage/Stage.h"
#include "support/LogCapture.h"

using namespace platform;

TEST(StagePreloadTest, APerformersClipsAreDecodingFromTheMomentItsIconIsPickedUp) {
    AudioEngineSettings settings;
    settings.offline = true;
    AudioEngine audio(settings);
    {
        World world;
        Assets assets(std::string(QUIBBLO_BUILD_DIR) + "/assets", &world);
        world.SetService<Assets>(&assets);
        world.SetService<AudioEngine>(&audio);
        world.AddSystem(&audio);
        const std::string picked = assets.FullPath("music/stage1/p07_loop2.flac");
        const std::string other = assets.FullPath("music/stage1/p08_loop1.flac");

        LogCapture log;
        const Template* stage = assets.Load<Template>("templates/stage_1.json");
        ASSERT_NE(stage, nullptr);
        GameObject* root = stage->Instantiate(world, nullptr, &assets);
        ASSERT_NE(root, nullptr);
        world.Tick();
        EXPECT_EQ(audio.Clips().Find(picked), nullptr) << "not when the stage is created";

        GameObject* icon = world.FindActiveByName("LoopIcon 7");
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(quibblo::Stage::Instance, nullptr);
        quibblo::Stage::Instance->SetDraggingLoopUI(icon->GetComponent<quibblo::LoopIcon>());
        EXPECT_NE(audio.Clips().Find(picked), nullptr) << "asked for when its icon was picked up";
        EXPECT_EQ(audio.Clips().Find(other), nullptr) << "and no other performer's";
        EXPECT_TRUE(log.Texts(LogLevel::ERROR).empty());

        world.Tick();
        EXPECT_EQ(world.FindActiveByName("Beatboxer 7"), nullptr) << "loading makes no performer";
        EXPECT_EQ(world.RootCount(), 1u) << "the copy read for its assets is gone";
        world.RemoveSystem(&audio);
    }
}
