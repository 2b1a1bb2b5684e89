// The screen blocker: up at once, down with its fade-out, and the edges of hiding while it fades.
#include "ui/ScreenBlocker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"

using namespace platform;

namespace quibblo {
namespace {

// The editor fields are protected: the scene sets them, and so does the test, before the blocker wakes.
class BlockerUnderTest : public ScreenBlocker {
public:
    using GenericPanel::closeButton;
    using GenericPanel::content;
};

// The fixture builds a blocker with or without an Animator and steps time in fixed frames. Hide
// sets the "fadeout" trigger and leaves the cover up for 0.3 s, then hides it and runs the
// callback. The tests look at the trigger, the cover and the recorded callbacks at chosen moments
// between those two events.
class ScreenBlockerTest : public ::testing::Test {
protected:
    // At this step the 0.3 s fade is six frames, so five frames still show the cover and the sixth
    // takes it down.
    static constexpr float DT = 0.05f;

    void Build(bool withAnimator = true) {
        GameObject* object = world.CreateGameObject("ScreenBlocker");
        // Kept inactive until the protected fields are set, so the blocker wakes with its content
        // and close button in place.
        object->SetActive(false);
        if (withAnimator) {
            // "fadeout" is taken at once and restarts the fade, so each Hide sets it anew.
            controller =
                AnimatorController::Parse(R"({ "parameters": [ { "name": "fadeout", "type": "trigger" } ],
              "states": [ { "name": "Up" }, { "name": "FadeOut" } ],
              "transitions": [ { "from": "*", "to": "FadeOut", "conditions": [ { "trigger": "fadeout" } ],
                                 "toSelf": true } ] })",
                                          "blocker.json", nullptr);
            animator = object->AddComponent<Animator>();
            // The animator gets a bare pointer; the fixture's unique_ptr owns the controller and
            // keeps it alive for the test.
            animator->controller = controller.get();
        }
        blocker = object->AddComponent<BlockerUnderTest>();
        cover = world.CreateGameObject("Content", object);
        close = world.CreateGameObject("CloseButton", cover)->AddComponent<Button>();
        blocker->content = cover;
        blocker->closeButton = close;
        object->SetActive(true);
        world.Tick(DT);
    }
    void Run(float seconds) {
        // Adding one half before the cast rounds to the nearest frame count. Without it a quotient
        // such as 4.9999 for 0.25 s would be cut to 4 frames.
        for (int i = 0, n = static_cast<int>(seconds / DT + 0.5f); i < n; ++i)
            world.Tick(DT);
    }
    Action Record(std::string name) {
        // The state is read when the callback runs, not when it is made, so "hidden on" means the
        // panel still counted as shown at that moment.
        return [this, name] { calls.push_back(name + (blocker->isShown() ? " on" : " off")); };
    }

    World world;
    std::unique_ptr<AnimatorController> controller;
    Animator* animator = nullptr;
    BlockerUnderTest* blocker = nullptr;
    GameObject* cover = nullptr;
    Button* close = nullptr;
    std::vector<std::string> calls;
};

TEST_F(ScreenBlockerTest, IsTheInstanceAndComesUpAtOnceWithoutATrigger) {
    Build();
    EXPECT_EQ(ScreenBlocker::Instance, blocker);
    EXPECT_FALSE(cover->ActiveSelf());
    blocker->Show(Record("shown"));
    EXPECT_TRUE(cover->ActiveSelf());
    EXPECT_EQ(calls, (std::vector<std::string>{"shown on"}));
    EXPECT_FALSE(animator->IsTriggerSet("fadeout"));
}

// The trigger is set within the Hide call, before any frame. After 0.25 s nothing has changed yet,
// and the next 0.05 s completes the fade.
TEST_F(ScreenBlockerTest, HideFadesOutAndTheCoverStaysUpForTheFadesThreeTenths) {
    Build();
    blocker->Show();
    blocker->Hide(Record("hidden"));
    EXPECT_TRUE(animator->IsTriggerSet("fadeout"));
    Run(0.25f);
    EXPECT_TRUE(cover->ActiveSelf());
    EXPECT_TRUE(blocker->isShown());
    EXPECT_TRUE(calls.empty());
    Run(0.05f);
    EXPECT_FALSE(cover->ActiveSelf());
    EXPECT_EQ(calls, (std::vector<std::string>{"hidden on"}))
        << "called while still shown, as the base Hide does";
    EXPECT_FALSE(blocker->isShown());
}

// The first Hide's wait goes on and ends the fade. The second restarts the animation but adds no
// callback of its own, so a caller cannot count on being told.
TEST_F(ScreenBlockerTest, TwoHidesWithinTheFadeSetTheTriggerTwiceAndTheSecondNeverCallsBack) {
    Build();
    blocker->Show();
    blocker->Hide(Record("first"));
    world.Tick(DT);  // the fade begins and takes the trigger
    ASSERT_FALSE(animator->IsTriggerSet("fadeout"));
    blocker->Hide(Record("second"));
    EXPECT_TRUE(animator->IsTriggerSet("fadeout"));
    Run(0.5f);
    EXPECT_FALSE(cover->ActiveSelf());
    EXPECT_EQ(calls, (std::vector<std::string>{"first on"}));
}

// The waits of 0.1 s and 0.2 s add up to 0.3 s from the Hide: a Show in between neither cancels
// nor restarts the countdown.
TEST_F(ScreenBlockerTest, AShowDuringTheFadeIsStillHiddenWhenTheFadeEnds) {
    Build();
    blocker->Show();
    blocker->Hide();
    Run(0.1f);
    blocker->Show();
    EXPECT_TRUE(cover->ActiveSelf());
    Run(0.2f);
    EXPECT_FALSE(cover->ActiveSelf());
}

// The button takes the same path as Hide: trigger first, cover down after 0.3 s.
TEST_F(ScreenBlockerTest, TheCloseButtonFadesItOutToo) {
    Build();
    blocker->Show();
    close->onClick.Invoke();
    EXPECT_TRUE(animator->IsTriggerSet("fadeout"));
    EXPECT_TRUE(cover->ActiveSelf());
    Run(0.3f);
    EXPECT_FALSE(cover->ActiveSelf());
}

// Without an animation the blocker could never fade: it goes at once rather than cover the game for good.
TEST_F(ScreenBlockerTest, WithoutAnAnimatorItHidesAtOnce) {
    Build(false);
    blocker->Show();
    // No frame is ticked after this call, so the cover and the callback have to be dealt with
    // inside Hide itself.
    blocker->Hide(Record("hidden"));
    EXPECT_FALSE(cover->ActiveSelf());
    EXPECT_EQ(calls, (std::vector<std::string>{"hidden on"}));
}

}  // namespace
}  // namespace quibblo
