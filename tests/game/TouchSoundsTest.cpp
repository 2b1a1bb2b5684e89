// The touch sounds of a stage played by a script, headless, checked through the audio trace: each comes
// from the audio manager (whose sources play into the effects group), the musical ones on a beat of the
// mix, and none at all while the effects level is 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/GameRun.h"

namespace {

using platform::test::AudioTraceLine;

// Stage 1: 100 beats a minute, a beat 28800 samples, a loop of 16 beats.
constexpr long long BEAT = 28800;
constexpr long long LOOP = 16 * BEAT;
const char* const EFFECTS = "Game/AudioManager";

// A first drop, a tap on its greyed icon and one on another icon, two drops while the mix runs
// (the three make the combo "Rhythm Friends" at the next loop), a performer sent away, the stop-all and
// the exit button.
const char* const SCRIPT =
    "wait 1\n"
    "drag \"LoopIcon 1\" \"IdleGuy 2\" 0.2\n"
    "wait 1\n"
    "tap \"LoopIcon 1\"\n"
    "wait 0.3\n"
    "tap \"LoopIcon 12\"\n"
    "wait 0.7\n"
    "drag \"LoopIcon 2\" \"IdleGuy 4\" 0.2\n"
    "drag \"LoopIcon 4\" \"IdleGuy 6\" 0.2\n"
    "wait 9\n"
    "tap \"Beatboxer 6\"\n"
    "wait 1\n"
    "tap StopAllLoopButton\n"
    "wait 1.5\n"
    "tap ExitButton\n"
    "wait 1\n"
    "quit\n";

class TouchSoundsTest : public ::testing::Test {
protected:
    std::vector<AudioTraceLine> Starts(float sfxVolume) {
        run.Store({{"GDPR", 1}, {"PLAYER_YEAR_OLD", 30}}, {{"SfxVolume", sfxVolume}});
        EXPECT_EQ(run.Play(SCRIPT, "--seed 9 --stage 1"), 0) << run.Output();
        std::vector<AudioTraceLine> starts;
        for (const AudioTraceLine& t : run.AudioTrace())
            if (t.what == "start")
                starts.push_back(t);
        return starts;
    }
    platform::test::GameRun run{"touch"};
};

TEST_F(TouchSoundsTest, EachTouchHasItsSoundOnTheEffectsTheMusicalOnesOnTheBeat) {
    const std::vector<AudioTraceLine> starts = Starts(1);
    long long firstLoop = -1;
    std::map<std::string, std::vector<long long>> effects;
    for (const AudioTraceLine& t : starts) {
        if (firstLoop < 0 && t.clip == "p01_loop1")
            firstLoop = t.sample;
        if (t.path == EFFECTS)
            effects[t.clip].push_back(t.sample);
    }
    ASSERT_GE(firstLoop, 0);
    for (const char* sound : {"button", "pickup", "drop", "leave", "stopall", "combo"})
        EXPECT_FALSE(effects[sound].empty()) << sound << " is not in the trace";
    EXPECT_EQ(effects["pickup"].size(), 3u) << "one a drag";
    ASSERT_EQ(effects["drop"].size(), 3u);
    // The first drop starts the rhythm; the two while it runs wait for its next beat.
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_GT(effects["drop"][i], firstLoop);
        EXPECT_EQ((effects["drop"][i] - firstLoop) % BEAT, 0) << "drop " << i << " at " << effects["drop"][i];
    }
    EXPECT_TRUE(effects["p01_loop1"].empty()) << "a greyed icon's loop is sung already: no preview";
    ASSERT_EQ(effects["p12_loop1"].size(), 1u) << "the tapped icon's preview";
    const long long preview = effects["p12_loop1"][0];
    EXPECT_GT(preview, firstLoop);
    EXPECT_EQ((preview - firstLoop) % BEAT, 0) << "the preview starts on a beat of the mix, at " << preview;
    ASSERT_EQ(effects["combo"].size(), 1u);
    EXPECT_EQ((effects["combo"][0] - firstLoop) % LOOP, 0) << "the combo comes with its loop's start";
}

TEST_F(TouchSoundsTest, WithTheEffectsLevelAtZeroNoTouchSoundPlays) {
    const std::vector<AudioTraceLine> starts = Starts(0);
    ASSERT_FALSE(starts.empty());
    for (const AudioTraceLine& t : starts)
        EXPECT_NE(t.path, EFFECTS) << t.clip << " at " << t.sample;
    const auto sung = std::count_if(starts.begin(), starts.end(),
                                    [](const AudioTraceLine& t) { return t.clip == "p01_loop1"; });
    EXPECT_GE(sung, 1) << "the mix itself plays on";
}

// Every button of the menus and panels a player presses: the combo book, "My mixes", the settings and
// the credits, each opened and closed.
const char* const MENU_SCRIPT =
    "wait 1.5\n"
    "tap CombosButton\n"
    "wait 0.5\n"
    "tap NextStage\n"
    "wait 0.5\n"
    "tap CloseButton\n"
    "wait 0.5\n"
    "tap MixesButton\n"
    "wait 0.5\n"
    "tap CloseButton\n"
    "wait 0.5\n"
    "tap SettingsButton\n"
    "wait 0.5\n"
    "tap CreditsButton\n"
    "wait 0.5\n"
    "tap FontsTab\n"
    "wait 0.5\n"
    "quit\n";

TEST_F(TouchSoundsTest, EveryMenuButtonPressedHasTheButtonSoundOnTheEffectsAndNoneAtLevelZero) {
    for (const float level : {1.0f, 0.0f}) {
        run.Store({{"GDPR", 1}, {"PLAYER_YEAR_OLD", 30}}, {{"SfxVolume", level}});
        ASSERT_EQ(run.Play(MENU_SCRIPT, "--seed 9"), 0) << run.Output();
        std::vector<long long> presses;
        for (const AudioTraceLine& t : run.AudioTrace())
            if (t.what == "start" && t.path == EFFECTS && t.clip == "button")
                presses.push_back(t.sample);
        EXPECT_EQ(presses.size(), level > 0 ? 8u : 0u) << "at the effects level " << level;
    }
}

}  // namespace
