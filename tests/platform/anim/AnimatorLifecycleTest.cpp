// The animator in the World's life: where it runs in the tick, objects and targets that go away or
// come and go mid-clip, and worlds made one after another.
#include <gtest/gtest.h>

#include <string>

#include "AnimatorFixture.h"
#include "platform/anim/AnimatorSystem.h"
#include "platform/core/Log.h"
#include "support/LogCapture.h"

using namespace platform;
using namespace platform::test;

namespace {

// Spins the object, raises it, and blinks its "Eyes" child for two seconds.
const char* const BUSY_CLIP = R"({ "length": 2, "tracks": [
    { "property": "rotation", "keys": [[0, 0], [2, 180]] },
    { "property": "position", "keys": [[0, [0, 0]], [2, [0, 20]]] },
    { "path": "Eyes", "property": "position", "keys": [[0, [0, 0]], [2, [10, 0]]] },
    { "path": "Eyes", "property": "active", "keys": [[0, true], [1, false], [1.5, true]] } ] })";

// Adds the "Eyes" child that BUSY_CLIP looks for by path, so the tests can take away the animated
// object, its animator or just one target while the clip runs.
class AnimatorLifecycle : public AnimatorFixture {
protected:
    GameObject* eyes = nullptr;
    void SetUp() override {
        // The name and the parent must match the clip's path, or its two Eyes tracks would have no
        // target.
        eyes = world.CreateGameObject("Eyes", object);
        Use(OneStateController(BUSY_CLIP));
    }
};

// Destroy takes effect in the course of the next tick, so both counts are read after it. The World
// must have lost the object and the animator system its animator.
TEST_F(AnimatorLifecycle, ObjectDestroyedMidClip) {
    Run(0.5f);
    world.Destroy(object);
    world.Tick(STEP);
    EXPECT_EQ(world.RootCount(), 0u);
    EXPECT_EQ(AnimatorSystem::Of(world).Count(), 0u);
    Run(2.0f);  // nothing left to animate, nothing touched
}

// The delay runs out on the last of the four ticks, so the clip is still playing on the object
// until the tick that removes it. The further second would show a leftover reference to it.
TEST_F(AnimatorLifecycle, ObjectDestroyedLaterInTheTickThatAnimatesIt) {
    Run(0.5f);
    world.Destroy(object, 0.25f);
    Run(0.25f);
    EXPECT_EQ(world.RootCount(), 0u);
    Run(1.0f);
}

TEST_F(AnimatorLifecycle, AnimatorComponentDestroyedMidClipLeavesTheObjectAsItWas) {
    Run(0.5f);
    // The clip turns 180 degrees in 2 s, which is 45 after the first half second.
    const float rotation = object->GetTransform().localRotation;
    // The component lasts into the next tick and plays once more, which accounts for the extra 90
    // / 16 = 5.625 degrees. After that the rotation stays at 50.625.
    world.Destroy(animator);
    world.Tick(STEP);
    // Looks the component up again, since the fixture's own pointer no longer points at a live
    // one.
    ASSERT_EQ(object->GetComponent<Animator>(), nullptr);
    Run(1.0f);
    EXPECT_FLOAT_EQ(object->GetTransform().localRotation, rotation + 90.0f * STEP);
}

TEST_F(AnimatorLifecycle, TargetDestroyedMidClipOthersCarryOnAndANewOneIsPickedUp) {
    LogCapture log;
    Run(0.5f);
    // Removes the target of two tracks. The two on the object itself must go on, and reach 90
    // degrees after 1 s.
    world.Destroy(eyes);
    Run(0.5f);
    EXPECT_FLOAT_EQ(object->GetTransform().localRotation, 90);
    EXPECT_TRUE(log.Texts(LogLevel::WARNING).empty())
        << "a target that has gone is not a mistake in the clip";

    // Gets the same name under the same parent, so the clip's path leads to it, although the clip
    // was already running when it was made.
    GameObject* newEyes = world.CreateGameObject("Eyes", object);
    newEyes->GetTransform().anchoredPosition = {-3, 0};
    Run(0.25f);  // 1.25 s: between the active keys at 1 and 1.5
    EXPECT_FALSE(newEyes->ActiveSelf());
    // At 1.25 s the x offset is 10 * 1.25 / 2 = 6.25, which puts the new object at 3.25. Its
    // position is written even though the clip has switched it off.
    EXPECT_FLOAT_EQ(newEyes->GetTransform().anchoredPosition.x, -3 + 6.25f)
        << "the new object gets the offset, none of its predecessor's";
}

TEST_F(AnimatorLifecycle, ClipSwitchingItsOwnObjectOffStopsItUntilItIsBack) {
    auto self = AnimatorController::Parse(OneStateController(R"({ "length": 1, "tracks": [
        { "property": "rotation", "keys": [[0, 0], [1, 90]] },
        { "property": "active", "keys": [[0, true], [0.5, false]] } ] })"),
                                          "off.json", nullptr);
    ASSERT_NE(self, nullptr);
    animator->controller = self.get();
    Run(0.75f);
    EXPECT_FALSE(object->ActiveSelf());
    // The clip switched its object off on the eighth tick, and the remaining four did not advance
    // it. The exact comparison holds because STEP adds up without rounding.
    EXPECT_EQ(animator->StateTime(), 0.5);
    // The count covers animators that are running, so one on an inactive object is not in it
    // although the component still exists.
    EXPECT_EQ(AnimatorSystem::Of(world).Count(), 0u);
    object->SetActive(true);
    // The clip resumes at 0.5625 s instead of starting over. A restart would have applied the true
    // key at time 0 and left the object on.
    world.Tick(STEP);
    EXPECT_FALSE(object->ActiveSelf()) << "the clip still says off from 0.5 s on";
}

// The clip loops through 2.5 laps with its target missing on every tick, and still a single
// warning is allowed. The other track stands half a lap in, at 45 degrees.
TEST_F(AnimatorLifecycle, MissingTargetIsWarnedOnceByPath) {
    auto missing = AnimatorController::Parse(OneStateController(R"({ "loop": true, "length": 1, "tracks": [
            { "path": "Hat/Feather", "property": "rotation", "keys": [[0, 0], [1, 10]] },
            { "property": "rotation", "keys": [[0, 0], [1, 90]] } ] })"),
                                             "hat.json", nullptr);
    ASSERT_NE(missing, nullptr);
    LogCapture log;
    animator->controller = missing.get();
    Run(2.5f);
    // An ASSERT, because the next line reads the first entry.
    ASSERT_EQ(log.Texts(LogLevel::WARNING).size(), 1u);
    EXPECT_NE(log.Texts(LogLevel::WARNING)[0].find("\"Hat/Feather\""), std::string::npos);
    EXPECT_FLOAT_EQ(object->GetTransform().localRotation, 45) << "the other tracks play";
}

// --- where the animator runs in the tick ---------------------------------------------------------

// Game code that, in its Update, fires a trigger and moves the object's scale and rotation.
class Meddler : public Component {
public:
    // Must be set before the second tick, when Update uses it.
    Animator* animator = nullptr;

protected:
    // The task competes with the clip for the rotation, writing -1 on each frame after the one it
    // starts in.
    void Start() override { StartTask(TurnLater()); }
    void Update() override {
        if (Time::TickCount() == 2)
            animator->SetTrigger("go");
    }
    Routine TurnLater() {
        for (;;) {
            // Comes before the write, so each lap of the endless loop hands control back to the
            // World.
            co_await WaitFrame{};
            GetTransform().localRotation = -1;
        }
    }
};

// On the second tick Update, the task, the tween and the animator all have something to do. The
// values left at the end show that the animator came last.
TEST(AnimatorTickOrder, RunsAfterUpdateTasksAndTweens) {
    auto controller = AnimatorController::Parse(R"({
      "parameters": [ { "name": "go", "type": "trigger" } ],
      "states": [ { "name": "Rest" },
                  { "name": "Grow", "clip": { "loop": true, "length": 1, "tracks": [
                      { "property": "scale", "keys": [[0, 2], [1, 3]] },
                      { "property": "rotation", "keys": [[0, 10]] } ] } } ],
      "transitions": [ { "from": "Rest", "to": "Grow", "conditions": [ { "trigger": "go" } ] } ] })",
                                                "order.json", nullptr);
    ASSERT_NE(controller, nullptr);
    World world;
    GameObject* g = world.CreateGameObject("Toy");
    Animator* animator = g->AddComponent<Animator>();
    animator->controller = controller.get();
    g->AddComponent<Meddler>()->animator = animator;
    // Gives Start its chance to launch the task and puts the animator in Rest, before the tick
    // that matters.
    world.Tick(STEP);
    world.Tweens().LocalScale(*g, {5, 5, 5}, 1.0f);
    world.Tick(STEP);
    EXPECT_EQ(animator->CurrentStateName(), "Grow") << "a trigger set in Update is taken in the same tick";
    // Grow is entered at its start, so scale and rotation are exactly the first keys, 2 and 10.
    // Had the animator run earlier, the tween's scale and the task's -1 would be left.
    EXPECT_FLOAT_EQ(g->GetTransform().localScale.x, 2) << "the clip writes after the tween";
    EXPECT_FLOAT_EQ(g->GetTransform().localRotation, 10) << "and after the timed tasks";
}

// The parent's clip switches the child on while the animators are being run. The child must wait
// for the next pass, so that its first step does not depend on which animator comes first.
TEST(AnimatorTickOrder, AnimatorSwitchedOnDuringThePassStartsFromTheNextOne) {
    auto parent = AnimatorController::Parse(OneStateController(R"({ "tracks": [
        { "path": "Child", "property": "active", "keys": [[0, true]] } ] })"),
                                            "parent.json", nullptr);
    auto child = AnimatorController::Parse(OneStateController(R"({ "loop": true, "length": 1 })"),
                                           "child.json", nullptr);
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(child, nullptr);
    World world;
    GameObject* p = world.CreateGameObject("Parent");
    GameObject* c = world.CreateGameObject("Child", p);
    Animator* childAnimator = c->AddComponent<Animator>();
    childAnimator->controller = child.get();
    // Switched off before the first tick, so the child's animator cannot have played before the
    // parent turns it on.
    c->SetActive(false);
    p->AddComponent<Animator>()->controller = parent.get();
    world.Tick(STEP);
    EXPECT_TRUE(c->ActiveSelf());
    EXPECT_EQ(childAnimator->StateTime(), 0.0);
    world.Tick(STEP);
    // The child's clip has no tracks, so its state time is what shows that it has begun to play.
    EXPECT_EQ(childAnimator->StateTime(), STEP);
}

// Three animators in two Worlds share one controller, so the place in the clip must be kept per
// animator and not in the controller.
TEST(AnimatorWorlds, EachWorldHasItsOwnAnimatorsAndStartsClean) {
    auto controller =
        AnimatorController::Parse(OneStateController(R"({ "loop": true, "length": 1 })"), "w.json", nullptr);
    ASSERT_NE(controller, nullptr);
    {
        World first;
        first.CreateGameObject("A")->AddComponent<Animator>()->controller = controller.get();
        first.CreateGameObject("B")->AddComponent<Animator>()->controller = controller.get();
        // Read before any tick: an animator is counted as soon as it is added to an active object.
        EXPECT_EQ(AnimatorSystem::Of(first).Count(), 2u);
        first.Tick(STEP);
    }
    // The first World is gone by now, and this one may be given the same address. Anything left
    // behind under that address would show up in the count below.
    World second;
    EXPECT_EQ(AnimatorSystem::Of(second).Count(), 0u);
    Animator* a = second.CreateGameObject("A")->AddComponent<Animator>();
    a->controller = controller.get();
    EXPECT_EQ(AnimatorSystem::Of(second).Count(), 1u);
    second.Tick(STEP);
    EXPECT_EQ(a->StateTime(), STEP);
}

}  // namespace
