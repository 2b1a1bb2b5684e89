// The toolbox's timed tasks: delayed calls, moves, a scale and a counting number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Utils.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "support/LogCapture.h"

using namespace platform;
using quibblo::Utils;

namespace {

// Drives the timed helpers tick by tick with chosen steps and checks in which tick values change
// and callbacks run. Owner is an empty component that carries the tasks, so its active state and
// lifetime decide whether they go on. StartTask runs a task up to its first wait inside the call,
// using the step of the latest tick. That is why tests of moves, scales and counting tick once
// before starting and already expect the first step right after it.
class Owner : public Component {};

struct UtilsTaskTest : ::testing::Test {
    World world;
    // Initialised in declaration order: the World first, then the object in it, then the component
    // on that object.
    GameObject* object = world.CreateGameObject("owner");
    Owner* owner = object->AddComponent<Owner>();
    void Run(int ticks, float dt) {
        for (int i = 0; i < ticks; ++i)
            world.Tick(dt);
    }
};

TEST_F(UtilsTaskTest, DelayedCallOfZeroRunsInTheNextTickNeverInsideTheCall) {
    world.Tick(0.1f);
    int calls = 0;
    Utils::DelayedCall(owner, 0, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    world.Tick(0.1f);
    EXPECT_EQ(calls, 1);
    // Further ticks show that the call does not repeat.
    Run(3, 0.1f);
    EXPECT_EQ(calls, 1);
}

TEST_F(UtilsTaskTest, DelayedCallOnAnInactiveOrDisabledOwnerNeverRuns) {
    int calls = 0;
    object->SetActive(false);
    // The request is dropped, not postponed: making the owner active or enabled again afterwards
    // does not bring the call back.
    Utils::DelayedCall(owner, 0.1f, [&] { ++calls; });
    object->SetActive(true);
    owner->SetEnabled(false);
    Utils::DelayedCall(owner, 0.1f, [&] { ++calls; });
    owner->SetEnabled(true);
    Run(5, 0.1f);
    EXPECT_EQ(calls, 0);
    Utils::DelayedCall(owner, 0.1f, nullptr);  // an absent callback is skipped
    Run(2, 0.1f);
}

TEST_F(UtilsTaskTest, APendingDelayedCallDiesWithItsOwner) {
    int calls = 0;
    Utils::DelayedCall(owner, 0.5f, [&] { ++calls; });
    world.Destroy(object);
    // Covers 1 s, twice the delay, so a call that had survived would have run.
    Run(10, 0.1f);
    EXPECT_EQ(calls, 0);
}

TEST_F(UtilsTaskTest, DoLocalMoveStepsAQuarterAtATime) {
    // Sets the step to 0.25 s, which the start call then uses for its first quarter. It also makes
    // the tick count 1.
    world.Tick(0.25f);
    RectTransform& rt = object->GetTransform();
    rt.anchoredPosition = {0, 0};
    int completedAtTick = -1;
    owner->StartTask(Utils::DoLocalMove(rt, {100, -40}, 1.0f, 0,
                                        [&] { completedAtTick = static_cast<int>(world.TickCount()); }));
    EXPECT_EQ(rt.anchoredPosition, (Vector2{25, -10})) << "a quarter of the way inside the start call";
    world.Tick(0.25f);
    EXPECT_EQ(rt.anchoredPosition, (Vector2{50, -20}));
    world.Tick(0.25f);
    EXPECT_EQ(rt.anchoredPosition, (Vector2{75, -30}));
    world.Tick(0.25f);
    EXPECT_EQ(rt.anchoredPosition, (Vector2{100, -40}));
    EXPECT_EQ(completedAtTick, -1) << "the pause after arriving lasts at least one tick";
    world.Tick(0.25f);
    // The start call falls in tick 1, the target is reached in tick 4 and the callback follows in
    // tick 5, even with a pause of 0.
    EXPECT_EQ(completedAtTick, 5);
}

TEST_F(UtilsTaskTest, DoLocalMoveShorterThanOneStepJumpsAtOnce) {
    // Zero, negative and shorter than the 0.1 s step: in all three cases the element is on its
    // target inside the start call. The pause afterwards is still kept in full.
    for (float time : {0.0f, -1.0f, 0.05f}) {
        world.Tick(0.1f);
        RectTransform& rt = object->GetTransform();
        rt.anchoredPosition = {0, 0};
        bool done = false;
        owner->StartTask(Utils::DoLocalMove(rt, {10, 10}, time, 0.2f, [&] { done = true; }));
        EXPECT_EQ(rt.anchoredPosition, (Vector2{10, 10})) << time;
        world.Tick(0.1f);
        EXPECT_FALSE(done) << "the pause of 0.2 s is not over after 0.1 s";
        world.Tick(0.1f);
        EXPECT_TRUE(done) << time;
    }
}

TEST_F(UtilsTaskTest, SceneObjectMoveSetsZToZero) {
    world.Tick(0.5f);
    // The reference type picks the overload. As a plain Transform this is the scene-object move;
    // the tests above pass a RectTransform and move the anchored position.
    Transform& t = object->GetTransform();
    t.SetLocalPosition({5, 5, 7});
    // The target equals the current x and y, so the only change to be seen is z going from 7 to 0
    // in the first step.
    owner->StartTask(Utils::DoLocalMove(t, {5, 5}, 1.0f, 0, nullptr));
    EXPECT_EQ(t.GetLocalPosition().z, 0.0f);
    Run(3, 0.5f);
    EXPECT_EQ(t.GetLocalPosition(), (Vector3{5, 5, 0}));
}

TEST_F(UtilsTaskTest, DoLocalScaleEndsInTheStepThatArrives) {
    world.Tick(0.5f);
    Transform& t = object->GetTransform();
    int done = 0;
    owner->StartTask(Utils::DoLocalScale(t, {3, 3, 3}, 0, [&] { ++done; }));
    EXPECT_EQ(t.localScale, (Vector3{3, 3, 3}));
    EXPECT_EQ(done, 1) << "zero time: scale and callback inside the start call";
    owner->StartTask(Utils::DoLocalScale(t, {1, 1, 1}, 1.0f, [&] { ++done; }));
    // From 3 towards 1 in one second, a step of 0.5 s covers half the way, which gives 2. The next
    // tick arrives and calls back at once, without the extra tick a move needs.
    EXPECT_EQ(t.localScale, (Vector3{2, 2, 2}));
    world.Tick(0.5f);
    EXPECT_EQ(t.localScale, (Vector3{1, 1, 1}));
    EXPECT_EQ(done, 2);
}

TEST_F(UtilsTaskTest, AMoveWhoseElementIsDestroyedEndsQuietly) {
    world.Tick(0.1f);
    GameObject* element = world.CreateGameObject("element");
    bool done = false;
    // The task runs on the owner, which stays alive, so the task itself has to notice that its
    // element is gone. The 20 ticks afterwards cover twice the length of the move.
    owner->StartTask(Utils::DoLocalMove(element->GetTransform(), {100, 0}, 1.0f, 0, [&] { done = true; }));
    world.Destroy(element);
    Run(20, 0.1f);
    EXPECT_FALSE(done);
}

// expectedShown lists the texts in order without repeats; stepLine tells whether the log should
// mention the step amount.
struct CountingCase {
    int from, to;
    std::vector<std::string> expectedShown;
    bool stepLine;
};

TEST_F(UtilsTaskTest, CountingNumberShowsEveryStepAndEndsOnTheTarget) {
    std::vector<std::string> up;
    // 1000 / 30 = 33.3 is rounded up to a step of 34. The 29th value is 986, and the next would be
    // 1020, so the count stops at 1,000.
    for (int v = 34; v <= 986; v += 34)
        up.push_back(Utils::FormatN0(v));
    up.push_back("1,000");
    std::vector<std::string> down;
    // -100 / 30 = -3.3 is rounded away from zero to -4, so the first text is 96 and the 25th is 0.
    for (int v = 96; v >= 0; v -= 4)
        down.push_back(std::to_string(v));
    const CountingCase cases[] = {{0, 1000, up, true}, {100, 0, down, false}, {5, 5, {"5"}, true}};

    for (const CountingCase& c : cases) {
        // A fresh World for each case starts its tick count again, which the checks on calledAt
        // rely on.
        World w;
        GameObject* g = w.CreateGameObject("label");
        auto* text = g->AddComponent<Text>();
        auto* o = g->AddComponent<Owner>();
        // One tick lasts exactly one step at 30 steps a second, so no value can be passed over
        // between two looks at the text.
        w.Tick(1.0f / 30);
        LogCapture log;
        std::vector<std::string> shown;
        int calledAt = -1;
        o->StartTask(Utils::CountingNumber(c.from, c.to, *text, 30, 1.0f,
                                           [&] { calledAt = static_cast<int>(w.TickCount()); }));
        shown.push_back(text->GetText());
        // Stops at the callback. The limit of 40 leaves room for the longest case, 30 values and
        // one more tick, and ends the loop if the callback never comes.
        for (int i = 0; i < 40 && calledAt < 0; ++i) {
            w.Tick(1.0f / 30);
            if (calledAt < 0 && text->GetText() != shown.back())
                shown.push_back(text->GetText());
        }
        EXPECT_EQ(shown, c.expectedShown) << c.from << " -> " << c.to;
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines[0].text,
                  "CountingNumber(" + std::to_string(c.from) + " , " + std::to_string(c.to) + ")");
        bool hasStep = false;
        for (const auto& l : log.Texts())
            hasStep |= l.find("stepAmount") != std::string::npos;
        EXPECT_EQ(hasStep, c.stepLine);
        if (c.from == c.to) {
            EXPECT_EQ(calledAt, 1) << "equal values call back inside the start call";
            EXPECT_TRUE(log.Contains("  newValue 5"));
        } else {
            // The first value appears in tick 1, so the last of n appears in tick n and the
            // callback comes in n + 1: 31 when counting up, 26 when counting down.
            EXPECT_EQ(calledAt, 1 + static_cast<int>(c.expectedShown.size()))
                << "one tick after the last value";
        }
    }
    LogCapture log;
    World w;
    auto* text = w.CreateGameObject("t")->AddComponent<Text>();
    auto* o = text->GetGameObject().AddComponent<Owner>();
    // A null callback is accepted, and the step is logged inside the start call, before any tick.
    o->StartTask(Utils::CountingNumber(0, 1000, *text, 30, 1.0f, nullptr));
    EXPECT_TRUE(log.Contains("  IEnumerator CountText(1000, Action onCompleted) =>   stepAmount = 34"));
}

TEST(FormatN0Test, GroupsDigitsInThrees) {
    // The minus sign is not counted as a digit: -1234 has one comma, and 999 has none.
    const std::pair<long long, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-1234, "-1,234"}};
    for (auto [v, s] : cases)
        EXPECT_EQ(Utils::FormatN0(v), s);
}

}  // namespace
