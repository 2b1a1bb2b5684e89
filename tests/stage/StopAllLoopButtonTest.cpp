// The stop-all button's beat indicator, its cover and its click.
#include <gtest/gtest.h>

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

}  // namespace
