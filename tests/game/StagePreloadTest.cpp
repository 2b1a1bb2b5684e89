// A stage loads a performer's clips when its loop icon is picked up, in the background, so that the drop
// finds them decoded; the performers nobody reaches for are never loaded.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mix/AutoMixButton.h"
#include "mix/MixFile.h"
#include "mix/MixPlayer.h"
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

// Instantiates the real stage 1 template against an offline audio engine and uses the engine's
// clip store as the witness of what has been asked for. One test picks up a single icon; the other
// starts a replay or the die and counts the new clips. Services and the engine are registered
// before the stage is made, and the lookups follow the triggering call with no tick between, so
// the request has to be made inside that call.
TEST(StagePreloadTest, APerformersClipsAreDecodingFromTheMomentItsIconIsPickedUp) {
    AudioEngineSettings settings;
    settings.offline = true;
    AudioEngine audio(settings);
    {
        // The inner scope ends the assets and the world before the engine they were given.
        World world;
        Assets assets(std::string(QUIBBLO_BUILD_DIR) + "/assets", &world);
        world.SetService<Assets>(&assets);
        world.SetService<AudioEngine>(&audio);
        world.AddSystem(&audio);
        // The second loop is looked up for the picked icon, so loading only the clip that plays
        // first would not pass. The other path belongs to the neighbouring icon, which stays
        // untouched.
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
        // Stands in for the pointer: this is the call that marks an icon as being dragged, and no
        // drop follows it.
        quibblo::Stage::Instance->SetDraggingLoopUI(icon->GetComponent<quibblo::LoopIcon>());
        // A found clip shows that it was requested, not that its decoding has finished.
        EXPECT_NE(audio.Clips().Find(picked), nullptr) << "asked for when its icon was picked up";
        EXPECT_EQ(audio.Clips().Find(other), nullptr) << "and no other performer's";
        EXPECT_TRUE(log.Texts(LogLevel::ERROR).empty());

        // The frame gives whatever the loading made for a moment time to go. The stage was
        // instantiated without a parent, so it is the one root that may remain.
        world.Tick();
        EXPECT_EQ(world.FindActiveByName("Beatboxer 7"), nullptr) << "loading makes no performer";
        EXPECT_EQ(world.RootCount(), 1u) << "the copy read for its assets is gone";
        world.RemoveSystem(&audio);
    }
}

// A replay and the die drop icons no one picked up: they load the performers they will drop when they
// start, so that each is decoded by its drop.
TEST(StagePreloadTest, AReplayAndTheDieLoadThePerformersTheyWillDropWhenTheyStart) {
    struct Case {
        const char* what;
        bool afterFirstFrame;  // a replay starts in the tick the stage was made
        std::function<void(World&)> start;
        // Two drops in the replay give 2 x 2 = 4 clips, and the die's seven performers give 7 x 2
        // = 14.
        std::size_t clipsAsked;  // two a performer
        std::vector<std::string> loaded, notLoaded;
    };
    // The replay names its performers, 3 and 9, so their clips can be checked by path, with 4 as
    // one that must stay out. The die's choice is left open, so only its count is checked.
    const Case cases[] = {
        {"a replay",
         false,
         [](World& world) {
             quibblo::MixFile mix;
             mix.actions = {{240, quibblo::MixAction::Kind::DROP, 3, 1},
                            {2400, quibblo::MixAction::Kind::DROP, 9, 2},
                            {4800, quibblo::MixAction::Kind::END, 0, 0}};
             world.FindObjectOfType<quibblo::MixPlayer>()->Play(mix);
         },
         4,
         {"p03_loop1", "p09_loop2"},
         {"p04_loop1"}},
        {"the die, one for each of the seven characters",
         true,
         [](World& world) { world.FindObjectOfType<quibblo::AutoMixButton>()->Toggle(); },
         14,
         {},
         {}},
    };
    // Each case gets its own engine, world and assets; otherwise clips asked for by the replay
    // would already be known when the die is counted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioEngineSettings settings;
        settings.offline = true;
        AudioEngine audio(settings);
        World world;
        Assets assets(std::string(QUIBBLO_BUILD_DIR) + "/assets", &world);
        assets.decodePictures = false;
        world.SetService<Assets>(&assets);
        world.SetService<AudioEngine>(&audio);
        world.AddSystem(&audio);
        const Template* stage = assets.Load<Template>("templates/stage_1.json");
        ASSERT_NE(stage, nullptr);
        ASSERT_NE(stage->Instantiate(world, nullptr, &assets), nullptr);
        if (c.afterFirstFrame)
            world.Tick();                                // the row of characters comes
        // Taken after the optional first tick and just before the start, so that the difference
        // below holds only what the start itself asked for.
        const std::size_t known = audio.Clips().Size();  // the stage's own sounds
        c.start(world);
        EXPECT_EQ(audio.Clips().Size() - known, c.clipsAsked) << "before any of its drops is due";
        for (const std::string& clip : c.loaded)
            EXPECT_NE(audio.Clips().Find(assets.FullPath("music/stage1/" + clip + ".flac")), nullptr) << clip;
        for (const std::string& clip : c.notLoaded)
            EXPECT_EQ(audio.Clips().Find(assets.FullPath("music/stage1/" + clip + ".flac")), nullptr) << clip;
        world.RemoveSystem(&audio);
    }
}
