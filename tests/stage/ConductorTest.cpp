// The rhythm clock: starting, the loop boundaries, the beat indicator it drives, stopping.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "stage/Conductor.h"
#include "stage/StopAllLoopButton.h"
#include "support/LogCapture.h"

using namespace platform;
using quibblo::Conductor;
using quibblo::StopAllLoopButton;

namespace {

// A conductor with a stop-all button (indicator and cover), counting its loop starts with the tick
// on which each one fired.
class ConductorTest : public ::testing::Test {
protected:
    // The button object stays inactive until both images are assigned, so whatever runs on its
    // activation finds beatIndicator and blockImage in place. The images sit on children of the
    // button object, so destroying the button takes them along.
    ConductorTest() {
        GameObject* buttonObject = world.CreateGameObject("StopAllLoopButton");
        buttonObject->SetActive(false);
        indicator = world.CreateGameObject("BeatIndicator", buttonObject)->AddComponent<Image>();
        block = world.CreateGameObject("Block", buttonObject)->AddComponent<Image>();
        button = buttonObject->AddComponent<StopAllLoopButton>();
        button->beatIndicator = indicator;
        button->blockImage = block;
        buttonObject->SetActive(true);
        conductor = world.CreateGameObject("Stage")->AddComponent<Conductor>();
        // Each loop start records the world's tick count at that moment. A start requested between
        // ticks carries the number of the last finished tick.
        conductor->onStartPlayLoop.Add(
            this, std::function<void()>([this] { starts.push_back(static_cast<int>(world.TickCount())); }));
    }

    // The default step of 0.25 s has an exact binary form, so sums such as 32 * 0.25 = 8 reach a
    // loop boundary without rounding error.
    void Ticks(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i)
            world.Tick(dt);
    }

    World world;
    LogCapture log;
    Image* indicator = nullptr;
    Image* block = nullptr;
    StopAllLoopButton* button = nullptr;
    Conductor* conductor = nullptr;
    std::vector<int> starts;
};

// The first request comes after two ticks, so the only recorded start is 2. One more tick moves
// the timer off zero; otherwise a restart by the second request would go unnoticed.
TEST_F(ConductorTest, ASecondStartRequestLogsButRestartsNothing) {
    conductor->debug = true;
    conductor->SetUp(200, 16, button);
    world.Tick(0.25f);
    world.Tick(0.25f);
    conductor->RequestStartRhythym();
    world.Tick(0.25f);
    const float timer = conductor->loopTIMER;
    conductor->RequestStartRhythym();
    EXPECT_EQ(starts, (std::vector<int>{2}));
    EXPECT_EQ(conductor->loopTIMER, timer) << "the running loop is not restarted";
    // Both requests log their entry line, but only the one that starts the clock adds the STARTED
    // line.
    EXPECT_EQ(log.Texts(LogLevel::INFO), (std::vector<std::string>{
                                             "Conductor => SetUp()",
                                             "Conductor => RequestStartRhythym()",
                                             "Conductor => RequestStartRhythym() => STARTED ",
                                             "Conductor => RequestStartRhythym()",
                                         }));
}

TEST_F(ConductorTest, WithoutDebugItWritesNothing) {
    conductor->SetUp(200, 16, button);
    conductor->RequestStartRhythym();
    conductor->StopRhythym();
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ConductorTest, LoopStartsFireAtOnceThenEveryLoopAndTheIndicatorFillsInBetween) {
    conductor->SetUp(120, 16, button);  // beat 0.5 s, loop 8 s
    world.Tick(0.25f);
    conductor->RequestStartRhythym();
    EXPECT_EQ(starts, (std::vector<int>{1})) << "the first loop starts inside the request";
    EXPECT_FALSE(block->GetGameObject().ActiveSelf()) << "the button is uncovered while the rhythm runs";

    std::vector<float> fills;
    for (int frame = 1; frame <= 33; ++frame) {
        world.Tick(0.25f);
        fills.push_back(indicator->fillAmount);
    }
    // The request came after tick 1, so the 32nd frame after it is tick 33.
    EXPECT_EQ(starts, (std::vector<int>{1, 33})) << "on the 32nd frame after the start";
    for (int frame = 1; frame <= 31; ++frame)
        EXPECT_FLOAT_EQ(fills[frame - 1], 0.25f * static_cast<float>(frame) / 8.0f) << "frame " << frame;
    // The fill is 1 on the boundary frame although the timer goes back to 0 there; the drop to
    // 0.03125 shows one frame later.
    EXPECT_FLOAT_EQ(fills[31], 1.0f) << "the frame that ends a loop shows it full";
    EXPECT_FLOAT_EQ(fills[32], 0.25f / 8.0f) << "the next loop counts from 0 again";
    Ticks(32);
    EXPECT_EQ(starts, (std::vector<int>{1, 33, 65}));
}

// Starts the rhythm from its own start hook, as a performer does when it is ready.
class RhythmStarter : public Component {
public:
    // Assigned after AddComponent returns. That is early enough because Start runs only in the
    // following tick.
    Conductor* conductor = nullptr;

protected:
    void Start() override { conductor->RequestStartRhythym(); }
};

// The request now arrives inside tick 1 instead of between ticks. If the clock also counted that
// frame, the first loop would end on tick 32 instead of 33.
TEST_F(ConductorTest, ARhythmStartedDuringAFrameRunsItsFirstLoopAsLongAsEveryOther) {
    conductor->SetUp(120, 16, button);
    world.CreateGameObject("Performer")->AddComponent<RhythmStarter>()->conductor = conductor;
    Ticks(1);
    EXPECT_EQ(starts, (std::vector<int>{1}));
    EXPECT_EQ(indicator->fillAmount, 0.0f) << "the loop that began in this frame has not lasted it yet";
    Ticks(1);
    EXPECT_FLOAT_EQ(indicator->fillAmount, 0.25f / 8.0f);
    Ticks(64);
    EXPECT_EQ(starts, (std::vector<int>{1, 33, 65}));
}

// A beat is 0.6 s, so 16 beats are 9.6 s and 9.6 * 240 = 2304 ticks. The step of 1/240 s has no
// exact binary form, so an accumulated error could move a boundary by a tick; the run ends on tick
// 9217, exactly the fifth start.
TEST_F(ConductorTest, LoopsOfTheFixedStepStayOnTheirTicksLoopAfterLoop) {
    conductor->SetUp(100, 16, button);  // 9.6 s: 2304 ticks of 1/240 s
    world.CreateGameObject("Performer")->AddComponent<RhythmStarter>()->conductor = conductor;
    for (int i = 0; i < 2304 * 4 + 1; ++i)
        world.Tick();
    EXPECT_EQ(starts, (std::vector<int>{1, 2305, 4609, 6913, 9217}));
}

TEST_F(ConductorTest, TheOvershootOfTheFrameThatEndsALoopIsDropped) {
    conductor->SetUp(120, 16, button);
    world.Tick(0.1f);
    conductor->RequestStartRhythym();
    // Setting the timer by hand puts the next frame across the boundary: 7.9 + 0.2 = 8.1, and the
    // extra 0.1 s is not carried into the new loop.
    conductor->loopTIMER = 7.9f;
    world.Tick(0.2f);
    EXPECT_EQ(starts.size(), 2u);
    EXPECT_EQ(conductor->loopTIMER, 0.0f);
}

// The single start comes from the request itself. The 200 frames then cover 50 s without another
// start, and the fill stays at 0.
TEST_F(ConductorTest, ATempoOfZeroStartsOnceAndNeverAgain) {
    conductor->SetUp(0, 16, button);
    world.Tick(0.25f);
    conductor->RequestStartRhythym();
    Ticks(200);
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_EQ(indicator->fillAmount, 0.0f);
}

TEST_F(ConductorTest, StoppingResetsTheTimerAndCoversTheButtonEvenWhenStopped) {
    conductor->SetUp(120, 16, button);
    world.Tick(0.25f);
    conductor->RequestStartRhythym();
    Ticks(5);
    conductor->StopRhythym();
    EXPECT_FALSE(conductor->isPlaying);
    EXPECT_EQ(conductor->loopTIMER, 0.0f);
    EXPECT_TRUE(block->GetGameObject().ActiveSelf());
    EXPECT_EQ(indicator->fillAmount, 0.0f);
    // 40 frames are 10 s, longer than the 8 s loop, so a clock still running would have fired
    // again.
    Ticks(40);
    EXPECT_EQ(starts.size(), 1u) << "stopping fires nothing and the clock stands";

    // The cover, fill and timer are disturbed by hand while the rhythm is already stopped. The
    // second stop must still reset them, so StopRhythym cannot return early when isPlaying is
    // false.
    block->GetGameObject().SetActive(false);
    indicator->fillAmount = 0.7f;
    conductor->loopTIMER = 3;
    conductor->StopRhythym();
    EXPECT_FALSE(conductor->isPlaying);
    EXPECT_EQ(conductor->loopTIMER, 0.0f);
    EXPECT_TRUE(block->GetGameObject().ActiveSelf()) << "deactivated again";
    EXPECT_EQ(indicator->fillAmount, 0.0f);
}

TEST_F(ConductorTest, SetUpWhilePlayingChangesTheLoopLengthFromTheNextFrame) {
    conductor->SetUp(120, 16, button);  // 8 s loops
    world.Tick(0.25f);
    conductor->RequestStartRhythym();
    Ticks(8);                          // 2 s into the loop
    // The new loop is 60 / 240 * 8 = 2 s, which the timer has already reached. SetUp neither
    // resets the timer nor fires a start; the next frame brings it to 2.25 s and ends the loop.
    conductor->SetUp(240, 8, button);  // 2 s loops
    EXPECT_EQ(conductor->loopTIMER, 2.0f);
    EXPECT_TRUE(conductor->isPlaying);
    world.Tick(0.25f);
    EXPECT_EQ(starts.size(), 2u) << "2.25 s is past the new loop length";
}

TEST_F(ConductorTest, BeforeItsFirstFrameTheBeatLengthFollowsTheTempo) {
    conductor->tempo = 150;  // as an editor value, without SetUp
    world.Tick(0.25f);
    EXPECT_FLOAT_EQ(conductor->beatLength, 0.4f);
}

// The button goes while the conductor still refers to it, and both the running clock and the stop
// must cope with that. Loops of 1 s take 4 frames, so 8 frames add two starts to the one from the
// request.
TEST_F(ConductorTest, ADestroyedButtonCountsAsMissing) {
    conductor->SetUp(240, 4, button);  // 1 s loops
    world.Tick(0.25f);
    world.Destroy(&button->GetGameObject());
    world.Tick(0.25f);
    conductor->RequestStartRhythym();
    Ticks(8);
    conductor->StopRhythym();
    EXPECT_EQ(starts.size(), 3u);
}

}  // namespace
