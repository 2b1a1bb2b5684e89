// The game clock stays on the sample grid for as long as a session lasts: tick N stands within a hair of N
// fixed steps, so every start a tick asks for lands on a whole sample, 200 samples a tick apart at 48 kHz.
// A clock that summed single-precision steps was about 4 samples off after 30 minutes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/audio/AudioEngine.h"
#include "platform/core/World.h"
#include "support/SoundFiles.h"

using namespace platform;

namespace {

constexpr std::int64_t SAMPLES_PER_TICK = 200;  // 1/240 s at 48 kHz

// Checks, in every tick's Update, the clock every component sees.
class GridWatch : public Component {
public:
    std::uint64_t ticks = 0;
    std::uint64_t offGrid = 0;
    std::uint64_t firstOffGrid = 0;
    double worstSamples = 0;

protected:
    void Update() override {
        ++ticks;
        const double at = Time::GameTime() * 48000.0;
        const double want = static_cast<double>(Time::TickCount()) * SAMPLES_PER_TICK;
        worstSamples = std::max(worstSamples, std::fabs(at - want));
        if (std::llround(at) != static_cast<std::int64_t>(want) && offGrid++ == 0)
            firstOffGrid = Time::TickCount();
    }
};

TEST(GameClock, ThirtyMinutesOfTicksStayOnTheSampleGrid) {
    AudioEngineSettings settings;
    settings.offline = true;
    AudioEngine audio(settings);
    AudioClip click("Click", 48000);
    test::Fill(click, 64, [](long, int) { return 0.5f; });
    {
        World world;
        world.SetService<AudioEngine>(&audio);
        world.AddSystem(&audio);
        GridWatch* watch = world.CreateGameObject("Watch")->AddComponent<GridWatch>();

        // Driven as the window drives it: 60 frames a second, four ticks each.
        constexpr int FRAMES = 30 * 60 * 60;
        std::uint64_t plays = 0, misplaced = 0;
        for (int frame = 0; frame < FRAMES; ++frame) {
            const bool play = frame % 997 == 0 || frame == FRAMES - 1;
            // A Play between frames is stamped with the game time of the tick that follows.
            const VoiceHandle voice =
                play ? audio.Play(PlayRequest{&click, 1.0f, 1.0f, false, nullptr, {}}) : VoiceHandle{};
            const std::uint64_t nextTick = world.TickCount() + 1;
            ASSERT_EQ(world.AdvanceFrame(1.0 / 60.0), 4) << "frame " << frame;
            if (!play)
                continue;
            ++plays;
            const std::int64_t want =
                static_cast<std::int64_t>(nextTick) * SAMPLES_PER_TICK + audio.LatencySamples();
            if (audio.StartSample(voice) != want && misplaced++ == 0)
                ADD_FAILURE() << "the start asked for before tick " << nextTick << " is at sample "
                              << audio.StartSample(voice) << ", not " << want;
            audio.Stop(voice);
        }
        EXPECT_EQ(world.TickCount(), 30u * 60 * 240);
        EXPECT_EQ(watch->ticks, world.TickCount());
        EXPECT_EQ(watch->offGrid, 0u) << "first off the grid at tick " << watch->firstOffGrid;
        EXPECT_LT(watch->worstSamples, 0.01) << "the clock drifts from the tick count";
        EXPECT_GT(plays, 100u);
        EXPECT_EQ(misplaced, 0u);
        EXPECT_EQ(audio.LateCommands(), 0);
        world.RemoveSystem(&audio);
    }
}

}  // namespace
