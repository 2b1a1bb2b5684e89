// Idle characters: their idle animation, and stepping aside and back for a performer.
#include <gtest/gtest.h>

#include "StageFixture.h"

using namespace platform;
using quibblo::IdleGuy;

namespace {

// Each test begins one tick after the stage is built, when the characters exist but have not yet
// risen. Tests that need them standing run 1 s first.
class IdleGuyTest : public stagetest::StageFixture {
protected:
    void SetUp() override {
        Build();
        world.Tick(DT);  // the row is created
    }
    // Triggers stay set in this animator until they are reset, so one look after a long run still
    // finds a blink or glance that happened during it.
    bool AnyIdleTrigger(Animator& a) {
        return a.IsTriggerSet("LookAround") || a.IsTriggerSet("Blink_1") || a.IsTriggerSet("Blink_2");
    }
    static constexpr float DT = 0.1f;
};

// The two runs add up to 10.4 s, which covers character 1's rise of 0.2 s and the longest wait of
// 10 s. The HIDDEN state stops only the idle animation; rising and pointer events go on.
TEST_F(IdleGuyTest, AnIdleCharacterBlinksOrGlancesWithinTenSecondsOfRisingAndAHiddenOneNever) {
    IdleGuy* idle = Guy(1);
    IdleGuy* hidden = Guy(2);
    Animator* idleAnimator = AddAnimator(idle->GetGameObject());
    Animator* hiddenAnimator = AddAnimator(hidden->GetGameObject());
    idle->animator = idleAnimator;
    hidden->animator = hiddenAnimator;
    hidden->state = IdleGuy::State::HIDDEN;
    Run(1.9f, DT);
    EXPECT_FALSE(AnyIdleTrigger(*idleAnimator)) << "the first wait is at least 2 s";
    Run(8.5f, DT);
    EXPECT_TRUE(AnyIdleTrigger(*idleAnimator));
    Run(30, DT);
    EXPECT_FALSE(AnyIdleTrigger(*hiddenAnimator));
    EXPECT_EQ(hidden->GetTransform().anchoredPosition, hidden->PerformingPosition()) << "it still rises";
    PointerEventData data;
    int enters = 0;
    hidden->onPointerEnterEvent.Add(this, std::function<void(IdleGuy*)>([&](IdleGuy*) { ++enters; }));
    hidden->OnPointerEnter(data);
    EXPECT_EQ(enters, 1) << "and it reacts to the pointer";
}

// Disappeare writes "RiseUp() 4" with a space before the number, while RiseUp writes "RiseUp()3"
// without one. That space is all that tells the two calls apart in the log.
TEST_F(IdleGuyTest, DisappearingHidesAtOnceAndFallsOutOfSightInATenthOfASecond) {
    Run(1.0f, DT);
    IdleGuy* guy = Guy(4);
    const std::size_t mark = Info().size();
    guy->Disappeare();
    EXPECT_EQ(InfoSince(mark), (std::vector<std::string>{"RiseUp() 4"}));
    EXPECT_FALSE(guy->isShown);
    EXPECT_FALSE(guy->image->IsEnabled());
    world.Tick(DT);
    // It keeps its column and ends at -2000, lower than the -1000 from which the row first rises.
    EXPECT_EQ(guy->GetTransform().anchoredPosition, (Vector2{guy->PerformingPosition().x, -2000}));
}

TEST_F(IdleGuyTest, RisingUpOnACharacterAlreadyInPlaceStillLogsShowsAndStaysInPlace) {
    Run(1.0f, DT);
    // Character 3 waits 0.2 s and rises for 0.2 s, so after 1 s it already stands in place.
    IdleGuy* guy = Guy(3);
    const std::size_t mark = Info().size();
    guy->RiseUp();
    EXPECT_EQ(InfoSince(mark), (std::vector<std::string>{"RiseUp()3"}));
    EXPECT_TRUE(guy->isShown);
    EXPECT_TRUE(guy->image->IsEnabled());
    Run(0.3f, DT);
    EXPECT_EQ(guy->GetTransform().anchoredPosition, guy->PerformingPosition());
}

}  // namespace
