// The player's settings: read from the store when the scene starts (a hand-edited calibration kept in
// range), each change stored and saved at once, the heard delay as the engine's latency plus the
// calibration, and the stored values read straight from the store where no settings are in the World.
#include "common/PlayerSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/audio/AudioEngine.h"
#include "platform/core/World.h"
#include "platform/services/MemoryPreferenceStore.h"

using namespace platform;

namespace quibblo {
namespace {

// Checks the settings component against an in-memory store, both when it is in the world and when
// only the static functions and the store are there. Tests store values before Start, because the
// component reads them as it is added, with no tick needed. Saves are counted through the store,
// and a test that needs several starts destroys the object and ticks before the next one.
class PlayerSettingsTest : public ::testing::Test {
protected:
    PlayerSettingsTest() { world.SetService<PreferenceStore>(&prefs); }
    PlayerSettings* Start() {
        return world.CreateGameObject("PlayerSettings")->AddComponent<PlayerSettings>();
    }

    // Declared before the world, which holds a plain pointer to it, so that it outlives the world.
    MemoryPreferenceStore prefs;
    World world;
};

TEST_F(PlayerSettingsTest, ReadsWhatWasStoredAndKeepsAHandEditedCalibrationInRange) {
    // The calibration is held to half a second either way: 3 becomes 0.5 and -7 becomes -0.5. A
    // value that is not finite is no calibration at all and reads as 0; infinity is not cut to
    // 0.5.
    const struct {
        float stored;
        float read;
    } cases[] = {{0.15f, 0.15f},
                 {-0.04f, -0.04f},
                 {3, 0.5f},
                 {-7, -0.5f},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 0}};
    for (const auto& c : cases) {
        prefs.SetFloat(PlayerSettings::AUDIO_LATENCY_OFFSET_KEY, c.stored);
        prefs.SetInt(PlayerSettings::SAFE_MODE_KEY, 1);
        prefs.SetInt(PlayerSettings::REDUCED_MOTION_KEY, 2);  // only 1 is on
        PlayerSettings* s = Start();
        EXPECT_FLOAT_EQ(s->AudioLatencyOffset(), c.read) << c.stored;
        EXPECT_TRUE(s->SafeMode());
        EXPECT_FALSE(s->ReducedMotion());
        world.Destroy(&s->GetGameObject());
        world.Tick();
    }
    EXPECT_EQ(PlayerSettings::Of(world), nullptr) << "a destroyed one is no longer the World's";
}

TEST_F(PlayerSettingsTest, EveryChangeIsStoredAndSavedAtOnce) {
    PlayerSettings* s = Start();
    s->SetSafeMode(true);
    EXPECT_EQ(prefs.GetInt(PlayerSettings::SAFE_MODE_KEY, -1), 1);
    // The save count runs on through the test: one for safe mode, two for the reduced motion pair,
    // one for the calibration, which is cut to 0.5 before it is stored, two for the guide and one
    // for the static call.
    EXPECT_EQ(prefs.SaveCount(), 1);
    s->SetReducedMotion(true);
    s->SetReducedMotion(false);
    EXPECT_EQ(prefs.GetInt(PlayerSettings::REDUCED_MOTION_KEY, -1), 0);
    EXPECT_EQ(prefs.SaveCount(), 3);
    s->SetAudioLatencyOffset(0.9f);
    EXPECT_FLOAT_EQ(prefs.GetFloat(PlayerSettings::AUDIO_LATENCY_OFFSET_KEY, 0), 0.5f);
    EXPECT_EQ(prefs.SaveCount(), 4);
    EXPECT_TRUE(PlayerSettings::IsSafeMode(world));
    EXPECT_FALSE(PlayerSettings::IsReducedMotion(world));
    int raised = 0;
    // The address of the counter serves as the listener's key.
    s->onTutorialDoneChanged.Add(&raised, [&raised](bool) { ++raised; });
    s->SetTutorialDone(true);
    s->SetTutorialDone(true);
    EXPECT_EQ(prefs.GetInt(PlayerSettings::TUTORIAL_DONE_KEY, -1), 1);
    EXPECT_EQ(prefs.SaveCount(), 6);
    EXPECT_EQ(raised, 1) << "raised when it changes, not when it is stored again";
    // With the settings in the world, the static call goes through them, so the listener hears of
    // the change from true to false.
    PlayerSettings::StoreTutorialDone(world, false);
    EXPECT_EQ(prefs.GetInt(PlayerSettings::TUTORIAL_DONE_KEY, -1), 0);
    EXPECT_EQ(prefs.SaveCount(), 7);
    EXPECT_EQ(raised, 2);
    EXPECT_FALSE(PlayerSettings::IsTutorialDone(world));
}

// A guide seen is never shown again by a hand-edited value: anything but 0 counts as seen.
TEST_F(PlayerSettingsTest, TheGuideIsSeenForAnyStoredValueButZero) {
    const struct {
        int stored;
        bool done;
    } cases[] = {{0, false}, {1, true}, {2, true}, {-1, true}};
    // Nothing is stored yet, and a missing value counts as not seen.
    EXPECT_FALSE(PlayerSettings::IsTutorialDone(world)) << "a first start";
    // Each value is read twice, first from the store alone and then with the settings in the
    // world, and both ways must agree. The switches for safe mode and reduced motion differ: there
    // only 1 is on.
    for (const auto& c : cases) {
        prefs.SetInt(PlayerSettings::TUTORIAL_DONE_KEY, c.stored);
        EXPECT_EQ(PlayerSettings::IsTutorialDone(world), c.done) << c.stored << ", from the store";
        PlayerSettings* s = Start();
        EXPECT_EQ(s->TutorialDone(), c.done) << c.stored;
        EXPECT_EQ(PlayerSettings::IsTutorialDone(world), c.done) << c.stored << ", from the settings";
        world.Destroy(&s->GetGameObject());
        world.Tick();
    }
    PlayerSettings::StoreTutorialDone(world, true);  // without the settings: straight into the store
    EXPECT_EQ(prefs.GetInt(PlayerSettings::TUTORIAL_DONE_KEY, -1), 1);
}

TEST_F(PlayerSettingsTest, TheHeardDelayIsTheEnginesLatencyAndThePlayersCalibration) {
    AudioEngineSettings a;
    a.offline = true;
    AudioEngine engine(a);
    world.SetService<AudioEngine>(&engine);
    // (512 + 1200) / 48000 is about 0.0357 s.
    const double latency = (512.0 + 48000 / 40) / 48000;  // one buffer and 25 ms
    prefs.SetFloat(PlayerSettings::AUDIO_LATENCY_OFFSET_KEY, 0.15f);
    // The stored 0.15 is left out here: unlike the switches, the calibration counts only once the
    // settings are in the world.
    EXPECT_DOUBLE_EQ(PlayerSettings::HeardDelay(world), latency) << "without the settings, no calibration";
    PlayerSettings* s = Start();
    EXPECT_NEAR(PlayerSettings::HeardDelay(world), latency + 0.15, 1e-6);
    s->SetAudioLatencyOffset(-0.5f);
    // 0.0357 - 0.5 is negative, so the sum is held at 0.
    EXPECT_EQ(PlayerSettings::HeardDelay(world), 0) << "never before the sound is made";
    // The engine is local to this test and is destroyed before the fixture's world, so the world
    // must let go of it here.
    world.SetService<AudioEngine>(nullptr);
}

TEST_F(PlayerSettingsTest, AFoundComboIsKeptUnderItsStagesNameAndSavedOnlyWhenItIsNew) {
    EXPECT_FALSE(PlayerSettings::IsComboFound(world, "Disco City", "Funk Machine"));
    EXPECT_TRUE(PlayerSettings::StoreComboFound(world, "Disco City", "Funk Machine"));
    // The key joins the stage's name and the combo's, so the same combo name on another stage is a
    // separate find. The return value tells whether the find was new, and a repeated one costs no
    // save.
    EXPECT_EQ(prefs.GetInt("FoundCombo/Disco City/Funk Machine", 0), 1);
    EXPECT_EQ(prefs.SaveCount(), 1);
    EXPECT_FALSE(PlayerSettings::StoreComboFound(world, "Disco City", "Funk Machine")) << "found before";
    EXPECT_EQ(prefs.SaveCount(), 1);
    EXPECT_TRUE(PlayerSettings::IsComboFound(world, "Disco City", "Funk Machine"));
    EXPECT_FALSE(PlayerSettings::IsComboFound(world, "Sunset Hills", "Funk Machine")) << "another stage's";
    prefs.SetInt("FoundCombo/Sunset Hills/Campfire Band", 7);  // a hand-edited file: only 1 is a find
    EXPECT_FALSE(PlayerSettings::IsComboFound(world, "Sunset Hills", "Campfire Band"));
}

TEST_F(PlayerSettingsTest, WithoutTheSettingsTheStoreIsAsked) {
    EXPECT_FALSE(PlayerSettings::IsSafeMode(world));
    // No settings are ever added here, so the changed answers show that the store is read at each
    // call and the earlier false is not remembered.
    prefs.SetInt(PlayerSettings::SAFE_MODE_KEY, 1);
    prefs.SetInt(PlayerSettings::REDUCED_MOTION_KEY, 1);
    EXPECT_TRUE(PlayerSettings::IsSafeMode(world));
    EXPECT_TRUE(PlayerSettings::IsReducedMotion(world));
}

}  // namespace
}  // namespace quibblo
