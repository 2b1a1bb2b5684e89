// The stop-all button's beat indicator, its cover and its click.
#include <gtest/gtest.h>

#include "common/PlayerSettings.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "stage/StopAllLoopButton.h"

using namespace platform;
using quibblo::StopAllLoopButton;

namespace {

class StopAllLoopButtonTest : public ::testing::Test {
protected:
    StopAllLoopButtonTest() {
        GameObject* go = world.CreateGameObject("StopAllLoopButton");
        go->SetActive(false);
        go->AddComponent<Image>();
        uiButton = go->AddComponent<Button>();
        indicator = world.CreateGameObject("BeatIndicator", go)->AddComponent<Image>();
        indicator->fillAmount = 0.6f;
        block = world.CreateGameObject("Block", go)->AddComponent<Image>();
        block->GetGameObject().SetActive(false);
        button = go->AddComponent<StopAllLoopButton>();
        button->beatIndicator = indicator;
        button->blockImage = block;
        go->SetActive(true);
    }
    World world;
    Button* uiButton = nullptr;
    Image* indicator = nullptr;
    Image* block = nullptr;
    StopAllLoopButton* button = nullptr;
};

TEST_F(StopAllLoopButtonTest, StartsCoveredWithAnEmptyIndicator) {
    world.Tick(0.1f);
    EXPECT_EQ(indicator->fillAmount, 0.0f);
    EXPECT_TRUE(block->GetGameObject().ActiveSelf());
}

TEST_F(StopAllLoopButtonTest, TheIndicatorIsClampedToAWholeLoop) {
    const struct { float percent, fill; } cases[] = {{-0.5f, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {1.7f, 1}};
    for (const auto& c : cases) {
        button->UpdateBeatIndicatorUI(c.percent);
        EXPECT_EQ(indicator->fillAmount, c.fill) << c.percent;
    }
}

TEST_F(StopAllLoopButtonTest, ActiveUncoversAndDeactiveCoversBothWithAnEmptyIndicator) {
    world.Tick(0.1f);
    button->UpdateBeatIndicatorUI(0.5f);
    button->Active();
    EXPECT_EQ(indicator->fillAmount, 0.0f);
    EXPECT_FALSE(block->GetGameObject().ActiveSelf());
    button->UpdateBeatIndicatorUI(0.5f);
    button->Deactive();
    EXPECT_EQ(indicator->fillAmount, 0.0f);
    EXPECT_TRUE(block->GetGameObject().ActiveSelf());
}

TEST_F(StopAllLoopButtonTest, EveryClickOfTheButtonIsRaisedAndANoticeWithoutListenersIsHarmless) {
    uiButton->onClick.Invoke();  // only the do-nothing subscriber
    int clicks = 0;
    button->onButtonClick.Add(this, std::function<void()>([&] { ++clicks; }));
    uiButton->onClick.Invoke();
    uiButton->onClick.Invoke();
    EXPECT_EQ(clicks, 2);
}

// With a heard delay (the engine's output latency and the player's calibration, here 0.1 s), the ring
// shows the fill it was given 0.1 s ago: it comes round when the new loop is heard, not when it is sent.
TEST_F(StopAllLoopButtonTest, WithAHeardDelayTheIndicatorShowsTheLoopAsItIsHeard) {
    auto* settings = world.CreateGameObject("PlayerSettings")->AddComponent<quibblo::PlayerSettings>();
    settings->SetAudioLatencyOffset(0.1f);
    world.Tick(0.05f);
    button->Active();  // the rhythm starts: nothing of it is heard yet
    // A loop of 0.4 s given at 0.05 s a tick: 0.125, 0.25, ... 1, then the next loop from 0.125 on.
    const float expected[] = {0, 0, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1, 0.125f, 0.25f};
    for (int i = 0; i < 12; ++i) {
        world.Tick(0.05f);
        const float given = static_cast<float>((i % 8) + 1) / 8.0f;
        button->UpdateBeatIndicatorUI(given);
        EXPECT_FLOAT_EQ(button->GivenFill(), given);
        EXPECT_FLOAT_EQ(indicator->fillAmount, expected[i]) << "tick " << i;
    }
    // Long after the start, the history of fills has wrapped round many times.
    for (int i = 0; i < 1000; ++i) {
        world.Tick(0.01f);
        button->UpdateBeatIndicatorUI(static_cast<float>(i % 400) / 400.0f);
    }
    EXPECT_NEAR(indicator->fillAmount, static_cast<float>(999 % 400 - 10) / 400.0f, 1e-6) << "0.1 s ago";
    button->Deactive();
    EXPECT_EQ(indicator->fillAmount, 0.0f) << "a stop empties it at once";
}

}  // namespace
