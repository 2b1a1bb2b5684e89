// The animator's state machine: transitions on triggers and bools, from any state or a named one, exit
// times, the life of a trigger, jumps and cross-fades, and what a bad parameter name does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimatorFixture.h"
#include "platform/core/Log.h"
#include "support/LogCapture.h"

using namespace platform;
using namespace platform::test;

namespace {

// A performer and an idle character in one: the game's triggers and the highlight bool.
const char* const STAGE_CONTROLLER = R"({
  "parameters": [ { "name": "loop1", "type": "trigger" }, { "name": "loop2", "type": "trigger" },
                  { "name": "idle", "type": "trigger" }, { "name": "wave", "type": "trigger" },
                  { "name": "HighLight", "type": "bool" } ],
  "defaultState": "Idle",
  "states": [ { "name": "Loop1", "clip": { "loop": true, "length": 1 } },
              { "name": "Idle" },
              { "name": "Loop2", "clip": { "loop": true, "length": 1 } },
              { "name": "Wave", "clip": { "length": 1 } },
              { "name": "Lit", "clip": { "loop": true, "length": 1 } } ],
  "transitions": [
    { "from": "*", "to": "Loop1", "conditions": [ { "trigger": "loop1" } ] },
    { "from": "*", "to": "Loop2", "conditions": [ { "trigger": "loop2" } ] },
    { "from": "*", "to": "Idle", "conditions": [ { "trigger": "idle" } ] },
    { "from": "Idle", "to": "Wave", "conditions": [ { "trigger": "wave" } ] },
    { "from": "Wave", "to": "Idle", "exitTime": 1 },
    { "from": "Idle", "to": "Lit", "conditions": [ { "bool": "HighLight", "value": true } ] },
    { "from": "Lit", "to": "Idle", "conditions": [ { "bool": "HighLight", "value": false } ] } ] })";

// GoogleTest builds a new fixture for each test, so a trigger left waiting in one test can't reach
// the next. The sums below rest on STEP being 1/16 s (eight ticks make 0.5 s): a binary fraction
// adds up without rounding, which is why state times can be compared with EXPECT_EQ. A step such
// as 0.01 would break those checks.
class AnimatorTransitions : public AnimatorFixture {
protected:
    void SetUp() override { Use(STAGE_CONTROLLER); }
};

// Idle stands second in the list of states, after Loop1, so an animator that ignored defaultState
// would be caught here. The name is right even before the first tick.
TEST_F(AnimatorTransitions, StartsInTheDefaultStateNotTheFirst) {
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    world.Tick(STEP);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTransitions, AnyStateTriggerLeadsToItsStateFromEveryState) {
    struct Case {
        const char* start;
        const char* trigger;
        const char* expected;
    };
    const Case cases[] = {
        {"Idle", "loop1", "Loop1"}, {"Loop1", "loop2", "Loop2"}, {"Loop2", "loop1", "Loop1"},
        {"Loop2", "idle", "Idle"},  {"Wave", "loop2", "Loop2"},  {"Loop1", "idle", "Idle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " + " + c.trigger);
        animator->Play(c.start);
        // This tick runs before the trigger is set, so a trigger left over from an earlier case
        // would move the animator now and fail the ASSERT. It also puts Wave only 1/16 s into its
        // clip, far short of its exit time of 1, so that case can leave by loop2 alone.
        world.Tick(STEP);
        ASSERT_EQ(animator->CurrentStateName(), c.start);
        animator->SetTrigger(c.trigger);
        world.Tick(STEP);
        EXPECT_EQ(animator->CurrentStateName(), c.expected);
        EXPECT_FALSE(animator->IsTriggerSet(c.trigger)) << "the transition took the trigger";
    }
}

// The loop1 transition has no toSelf, so while the animator is in Loop1 it is passed over and its
// trigger stays set.
TEST_F(AnimatorTransitions, TriggerForTheCurrentStateWaitsUntilTheAnimatorIsElsewhere) {
    animator->Play("Loop1");
    animator->SetTrigger("loop1");
    Run(0.5f);
    EXPECT_EQ(animator->CurrentStateName(), "Loop1");
    EXPECT_EQ(animator->StateTime(), 0.5) << "a trigger for the state it is in does not restart it";
    EXPECT_TRUE(animator->IsTriggerSet("loop1"));

    // Both triggers are set now. The loop1 transition comes first in the file but still leads to
    // the current state, so loop2 is taken and only loop2 is used up. From Loop2 the way to Loop1
    // is open, and the next tick takes it.
    animator->SetTrigger("loop2");
    world.Tick(STEP);
    EXPECT_EQ(animator->CurrentStateName(), "Loop2");
    EXPECT_TRUE(animator->IsTriggerSet("loop1"));
    world.Tick(STEP);
    EXPECT_EQ(animator->CurrentStateName(), "Loop1") << "the kept trigger is taken as soon as it can be";
    EXPECT_FALSE(animator->IsTriggerSet("loop1"));
}

// Both triggers could act from Idle. The tick makes one transition and uses up only the trigger
// which that transition names, so wave stays set for a later visit to Idle.
TEST_F(AnimatorTransitions, OneTransitionPerTickInFileOrderAnyStateFirst) {
    animator->SetTrigger("wave");   // from Idle only
    animator->SetTrigger("loop2");  // from any state: looked at first
    world.Tick(STEP);
    EXPECT_EQ(animator->CurrentStateName(), "Loop2");
    EXPECT_TRUE(animator->IsTriggerSet("wave"));
}

TEST_F(AnimatorTransitions, NamedStateTransitionWaitsForItsStateKeepingTheTrigger) {
    animator->Play("Loop1");
    animator->SetTrigger("wave");
    // Two seconds are two full loops of the clip, so neither time nor the end of a loop lets a
    // transition from Idle apply in Loop1.
    Run(2.0f);
    EXPECT_EQ(animator->CurrentStateName(), "Loop1");
    EXPECT_TRUE(animator->IsTriggerSet("wave"));

    // Reaching Wave takes two ticks: the first spends its one transition on getting to Idle, the
    // second finds wave still set and goes on from there.
    animator->SetTrigger("idle");
    world.Tick(STEP);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_TRUE(animator->IsTriggerSet("wave")) << "the Idle transition did not name it";
    world.Tick(STEP);
    EXPECT_EQ(animator->CurrentStateName(), "Wave");
    EXPECT_FALSE(animator->IsTriggerSet("wave"));
}

TEST_F(AnimatorTransitions, ResetTriggerWithdrawsAWaitingTrigger) {
    animator->Play("Loop1");
    animator->SetTrigger("wave");
    world.Tick(STEP);
    animator->ResetTrigger("wave");
    animator->SetTrigger("idle");
    // Eight ticks would expose a wave that was still set: tick 1 reaches Idle, tick 2 would enter
    // Wave, and at tick 8 Wave would be 0.375 s in, too early for its exit time to lead back to
    // Idle and hide the mistake.
    Run(0.5f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_FALSE(animator->IsTriggerSet("wave"));
}

TEST_F(AnimatorTransitions, BoolConditionsHoldAsLongAsTheValueAndAreNotConsumed) {
    animator->SetBool("HighLight", true);
    world.Tick(STEP);
    EXPECT_EQ(animator->CurrentStateName(), "Lit");
    // Lit has no exit time, so running past the end of its one-second loop must not lead out of
    // it.
    Run(1.5f);
    EXPECT_EQ(animator->CurrentStateName(), "Lit");
    EXPECT_TRUE(animator->GetBool("HighLight"));

    animator->SetBool("HighLight", false);
    world.Tick(STEP);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    Run(0.5f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");

    // Sent back to Idle while the bool still holds: the highlight comes straight back.
    animator->SetBool("HighLight", true);
    world.Tick(STEP);
    // The any-state transition leads out of Lit although HighLight is still true. Idle's own
    // transition to Lit then holds again, but has to wait for the next tick, since this one has
    // made its transition.
    animator->SetTrigger("idle");
    world.Tick(STEP);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    world.Tick(STEP);
    EXPECT_EQ(animator->CurrentStateName(), "Lit");
}

TEST_F(AnimatorTransitions, ParameterDefaultsComeFromTheFile) {
    // No defaultState is given here, so the animator starts in the first state listed, Idle.
    auto lit = AnimatorController::Parse(R"({
      "parameters": [ { "name": "HighLight", "type": "bool", "default": true } ],
      "states": [ { "name": "Idle" }, { "name": "Lit" } ],
      "transitions": [ { "from": "Idle", "to": "Lit", "conditions": [ { "bool": "HighLight", "value": true } ] } ] })",
                                         "lit.json", nullptr);
    ASSERT_NE(lit, nullptr);
    // The new controller's defaults apply at once: GetBool is true before any tick. HighLight was
    // false under the stage controller, so a value carried over would fail the check.
    animator->controller = lit.get();
    EXPECT_TRUE(animator->GetBool("HighLight"));
    world.Tick(STEP);
    EXPECT_EQ(animator->CurrentStateName(), "Lit");
}

TEST_F(AnimatorTransitions, ExitTimeTransitionLeavesAOneShotClipAtItsEnd) {
    animator->SetTrigger("wave");
    world.Tick(STEP);
    ASSERT_EQ(animator->CurrentStateName(), "Wave");
    // The tick that enters Wave leaves it at time 0. Fifteen ticks then bring it to 0.9375, just
    // short of the exit time; the sixteenth reaches 1.0 and leaves within that same tick, so an
    // exit time counts as reached when it is equalled.
    Run(1.0f - STEP);
    EXPECT_EQ(animator->CurrentStateName(), "Wave");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1.0f - STEP);
    world.Tick(STEP);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTransitions, PlayJumpsToTheStartOfAState) {
    animator->Play("Loop2");
    Run(0.75f);
    EXPECT_EQ(animator->StateTime(), 0.75);
    // Play restarts even the state that is already playing, and does so without a tick, whereas a
    // trigger for the current state only waits.
    animator->Play("Loop2");
    EXPECT_EQ(animator->CurrentStateName(), "Loop2");
    EXPECT_EQ(animator->StateTime(), 0.0);

    LogCapture log;
    // A state the controller lacks is refused with one warning that quotes the name, and the
    // current state stays.
    animator->Play("Dance");
    EXPECT_EQ(animator->CurrentStateName(), "Loop2");
    ASSERT_EQ(log.Texts(LogLevel::WARNING).size(), 1u);
    EXPECT_NE(log.Texts(LogLevel::WARNING)[0].find("\"Dance\""), std::string::npos);
}

TEST_F(AnimatorTransitions, UnknownParameterWritesOneWarningAndChangesNothing) {
    // Loop1 suits this test because wave can't act there and stays set, which gives the bad calls
    // something to disturb, while a loop2 set by mistake would lead out.
    animator->Play("Loop1");
    animator->SetBool("HighLight", false);
    animator->SetTrigger("wave");
    world.Tick(STEP);
    const double timeBefore = animator->StateTime();

    // The lambdas capture nothing, so they convert to this plain function pointer. It returns no
    // value, so the GetBool case checks its result inside the lambda.
    struct Call {
        const char* what;
        void (*run)(Animator&);
        const char* name;
    };
    const Call calls[] = {
        {"SetTrigger unknown", [](Animator& a) { a.SetTrigger("Jump"); }, "Jump"},
        {"ResetTrigger unknown", [](Animator& a) { a.ResetTrigger("Jump"); }, "Jump"},
        {"SetBool unknown", [](Animator& a) { a.SetBool("Glow", true); }, "Glow"},
        {"GetBool unknown", [](Animator& a) { EXPECT_FALSE(a.GetBool("Glow")); }, "Glow"},
        // The right name used as the wrong kind is no parameter of that kind either.
        {"SetBool on a trigger", [](Animator& a) { a.SetBool("loop2", true); }, "loop2"},
        {"SetTrigger on a bool", [](Animator& a) { a.SetTrigger("HighLight"); }, "HighLight"},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.what);
        // A new capture for each call makes the count cover that call alone; with a shared one,
        // the second call would already find two lines.
        LogCapture log;
        c.run(*animator);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, LogLevel::WARNING);
        EXPECT_NE(log.lines[0].text.find(std::string("\"") + c.name + "\""), std::string::npos)
            << log.lines[0].text;
        EXPECT_NE(log.lines[0].text.find("Guy"), std::string::npos)
            << "names the object: " << log.lines[0].text;
        EXPECT_EQ(log.lines[0].context, object);
    }
    EXPECT_FALSE(animator->HasParameter("Jump"));
    EXPECT_TRUE(animator->HasParameter("loop2"));
    EXPECT_EQ(animator->CurrentStateName(), "Loop1");
    EXPECT_EQ(animator->StateTime(), timeBefore);
    EXPECT_FALSE(animator->IsTriggerSet("loop2"));
    EXPECT_FALSE(animator->GetBool("HighLight"));
    EXPECT_TRUE(animator->IsTriggerSet("wave"));
    // A bad call could have stored something that acts only later, so one more tick gives it the
    // chance to show as a change of state.
    world.Tick(STEP);
    EXPECT_EQ(animator->CurrentStateName(), "Loop1");
}

TEST(AnimatorWithoutController, WarnsOnUseAndDoesNothing) {
    World world;
    GameObject* g = world.CreateGameObject("Blocker");
    Animator* animator = g->AddComponent<Animator>();
    LogCapture log;
    animator->SetTrigger("fadeout");
    world.Tick(STEP);
    // Counted after the tick, so SetTrigger and the tick together may write only one warning.
    EXPECT_EQ(log.Texts(LogLevel::WARNING).size(), 1u);
    EXPECT_EQ(animator->CurrentStateName(), "");
    EXPECT_FALSE(animator->HasParameter("fadeout"));
}

// Exit times with and without a trigger, on a one-shot and a looping clip.
TEST(AnimatorExitTime, TransitionWaitsUntilTheClipHasPlayedThatFar) {
    struct Case {
        const char* what;
        bool loop;
        float exitTime;
        bool needsTrigger;
        float triggerAt;  // seconds into the state; below 0: never
        float leavesAt;   // seconds into the state; below 0: never (within 3 s)
    };
    // Leaving times are the end of the tick that leaves. With exit time 0.5 and the trigger set at
    // 0.75, the trigger goes in before tick 13 and that tick ends at 0.8125, which is 0.75 + STEP.
    // A trigger set at 0 waits for tick 8, which ends at 0.5.
    const Case cases[] = {
        {"exit time alone", false, 0.5f, false, -1, 0.5f},
        {"trigger before the exit time waits for it", false, 0.5f, true, 0.0f, 0.5f},
        {"trigger after the exit time is taken at once", false, 0.5f, true, 0.75f, 0.75f + STEP},
        {"trigger long after the end of a one-shot clip", false, 1.0f, true, 2.5f, 2.5f + STEP},
        {"no trigger, no transition", false, 0.5f, true, -1, -1},
        {"looping clip counts its loops", true, 1.5f, false, -1, 1.5f},
        {"exit time 0 with a trigger is a plain trigger", true, 0.0f, true, 0.25f, 0.25f + STEP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The exit time always stands in the text, but the conditions only when the case needs a
        // trigger; without them, time alone decides. A looping clip's exit time may exceed 1: 1.5
        // means halfway through the second loop, at tick 24.
        std::string text = std::string(R"({ "parameters": [ { "name": "go", "type": "trigger" } ],
          "states": [ { "name": "A", "clip": { "length": 1, "loop": )") +
                           (c.loop ? "true" : "false") + R"( } }, { "name": "B" } ],
          "transitions": [ { "from": "A", "to": "B", "exitTime": )" +
                           std::to_string(c.exitTime) +
                           (c.needsTrigger ? R"(, "conditions": [ { "trigger": "go" } ])" : "") + " } ] }";
        auto controller = AnimatorController::Parse(text, "exit.json", nullptr);
        ASSERT_NE(controller, nullptr);
        // The world is declared after the controller and so destroyed before it, which keeps the
        // controller alive as long as the animator that was given its plain pointer.
        World world;
        Animator* animator = world.CreateGameObject("A")->AddComponent<Animator>();
        animator->controller = controller.get();
        float leftAt = -1;
        // 48 ticks of 1/16 s are the 3 s within which a case may leave. If it never does, leftAt
        // keeps its -1, which equals the leavesAt of such a case.
        for (int tick = 1; tick <= 48 && leftAt < 0; ++tick) {
            const float before = (tick - 1) * STEP;
            // The exact comparison works because each triggerAt is a multiple of STEP; a value
            // between two ticks would never match, and the trigger would never be set.
            if (c.triggerAt >= 0 && before == c.triggerAt)
                animator->SetTrigger("go");
            world.Tick(STEP);
            if (animator->CurrentStateName() == "B")
                leftAt = tick * STEP;
        }
        EXPECT_EQ(leftAt, c.leavesAt);
    }
}

TEST(AnimatorSelfTransition, ToSelfRestartsTheStateOnEachTrigger) {
    auto controller = AnimatorController::Parse(R"({
      "parameters": [ { "name": "beat", "type": "trigger" } ],
      "states": [ { "name": "Bounce", "clip": { "length": 1, "loop": true } } ],
      "transitions": [ { "from": "*", "to": "Bounce", "toSelf": true, "conditions": [ { "trigger": "beat" } ] } ] })",
                                                "self.json", nullptr);
    ASSERT_NE(controller, nullptr);
    World world;
    Animator* animator = world.CreateGameObject("A")->AddComponent<Animator>();
    animator->controller = controller.get();
    for (int i = 0; i < 8; ++i)
        world.Tick(STEP);
    // No trigger has been set so far, and the state runs on: toSelf by itself restarts nothing.
    EXPECT_EQ(animator->StateTime(), 0.5);
    animator->SetTrigger("beat");
    world.Tick(STEP);
    // The tick that makes the transition ends at the start of the state, without adding its own
    // STEP. The trigger is used up by then, so the next tick simply moves on to STEP.
    EXPECT_EQ(animator->StateTime(), 0.0);
    EXPECT_FALSE(animator->IsTriggerSet("beat"));
    world.Tick(STEP);
    EXPECT_EQ(animator->StateTime(), STEP) << "restarted once, not on every tick";
}

TEST(AnimatorSpeed, StateSpeedScalesClipTime) {
    auto controller = AnimatorController::Parse(R"({
      "states": [ { "name": "Fast", "speed": 2, "clip": { "length": 1, "tracks": [
          { "property": "rotation", "keys": [[0, 0], [1, 100]] } ] } } ] })",
                                                "speed.json", nullptr);
    ASSERT_NE(controller, nullptr);
    World world;
    GameObject* g = world.CreateGameObject("A");
    Animator* animator = g->AddComponent<Animator>();
    animator->controller = controller.get();
    for (int i = 0; i < 4; ++i)
        world.Tick(STEP);
    // Four ticks are 0.25 s of game time, and speed 2 makes that 0.5 s of clip time: halfway from
    // 0 to 100 gives 50, and half of the one-second clip gives 0.5.
    EXPECT_FLOAT_EQ(g->GetTransform().localRotation, 50.0f);
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.5f);
}

TEST(AnimatorCrossFade, BlendsFromThePoseAtTheTransitionToTheNewClip) {
    auto controller = AnimatorController::Parse(R"({
      "parameters": [ { "name": "grow", "type": "trigger" } ],
      "states": [ { "name": "Small" },
                  { "name": "Big", "clip": { "loop": true, "length": 1, "tracks": [
                      { "property": "scale", "keys": [[0, 3]] },
                      { "path": "Glow", "property": "active", "keys": [[0, true]] } ] } } ],
      "transitions": [ { "from": "Small", "to": "Big", "duration": 0.5, "conditions": [ { "trigger": "grow" } ] } ] })",
                                                "fade.json", nullptr);
    ASSERT_NE(controller, nullptr);
    World world;
    GameObject* g = world.CreateGameObject("A");
    GameObject* glow = world.CreateGameObject("Glow", g);
    // Glow starts inactive and the scale starts at 1, so that both differ from what Big's clip
    // sets and each change can be seen. Small has no clip, so the fade starts from these values.
    glow->SetActive(false);
    g->GetTransform().localScale = {1, 1, 1};
    Animator* animator = g->AddComponent<Animator>();
    animator->controller = controller.get();
    animator->SetTrigger("grow");
    world.Tick(STEP);
    // The new state's name is reported as soon as the fade begins, while the scale still has the
    // old value because the blend starts at weight 0.
    EXPECT_EQ(animator->CurrentStateName(), "Big");
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_FLOAT_EQ(g->GetTransform().localScale.x, 1.0f);
    EXPECT_TRUE(glow->ActiveSelf()) << "switches change at once";
    for (int i = 0; i < 4; ++i)
        world.Tick(STEP);
    // The fade lasts 0.5 s, or eight ticks. After four the weight is 0.5, so the scale is 1 + (3 -
    // 1) * 0.5 = 2; after eight it is 3 and the transition is over.
    EXPECT_FLOAT_EQ(g->GetTransform().localScale.x, 2.0f);
    for (int i = 0; i < 4; ++i)
        world.Tick(STEP);
    EXPECT_FLOAT_EQ(g->GetTransform().localScale.x, 3.0f);
    EXPECT_FALSE(animator->IsInTransition());
    // One tick beyond the fade shows that the scale stays at the clip's value and is not blended
    // any further.
    world.Tick(STEP);
    EXPECT_FLOAT_EQ(g->GetTransform().localScale.x, 3.0f);
}

}  // namespace
