// Timed tasks: the three waits, where a task's first step runs, and when a task ends.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/World.h"

using namespace platform;

namespace {

// Checks when coroutine tasks resume by having them write down the tick number at each step. A
// task runs up to its first wait inside StartTask, and later steps run in the task pass of a tick,
// after the updates. Its life hangs on its owner: deactivating the object or destroying the
// component ends it, while disabling the component does not. Most tests share the fixture's world,
// object and owner, and move time forward with Run.
class Owner : public Component {};

// The member order matters: the object is made from the world and the owner from the object, and
// members are initialised in the order they are declared.
struct Fixture : ::testing::Test {
    World world;
    GameObject* object = world.CreateGameObject("owner");
    Owner* owner = object->AddComponent<Owner>();
    std::vector<int> steps;  // the tick in which each step ran
    void Run(int ticks, float dt = 0.1f) {
        for (int i = 0; i < ticks; ++i)
            world.Tick(dt);
    }
    int Tick() const { return static_cast<int>(world.TickCount()); }
};

using TaskTest = Fixture;

// Records n + 1 steps: one at once, then one after each wait.
Routine Frames(TaskTest* t, int n) {
    t->steps.push_back(t->Tick());
    for (int i = 0; i < n; ++i) {
        co_await WaitFrame{};
        t->steps.push_back(t->Tick());
    }
}

TEST_F(TaskTest, TheFirstStepRunsInsideTheStartCall) {
    Run(2);
    owner->StartTask(Frames(this, 2));
    EXPECT_EQ(steps, (std::vector<int>{2}));
    Run(3);
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 4}));
    // A task that has run to its end is dropped from the task list, so nothing is left to resume.
    EXPECT_EQ(world.Tasks().Count(), 0u);
}

TEST_F(TaskTest, WaitSecondsTable) {
    struct Case {
        float seconds;
        float dt;
        int resumesAtTick;
    };
    // Started after tick 1; never resumed in the tick the wait began, even for 0 or less.
    const Case cases[] = {
        {0.0f, 0.1f, 2},  {-1.0f, 0.1f, 2},           {0.1f, 0.1f, 2}, {0.25f, 0.1f, 4}, {0.3f, 0.1f, 4},
        {1.0f, 0.25f, 5}, {1.0f / 240, 1.0f / 240, 2}};
    // Take 0.25 s at 0.1 s a tick: the wait starts after tick 1, 0.2 s have passed by tick 3 and
    // 0.3 s by tick 4, so it resumes in tick 4.
    for (const Case& c : cases) {
        World w;
        auto* o = w.CreateGameObject("o")->AddComponent<Owner>();
        int resumedAt = -1;
        w.Tick(c.dt);
        // The coroutine takes what it needs as parameters and captures nothing. The lambda object
        // is gone once this statement ends, so captures would dangle at the first resume, while
        // parameters live in the coroutine's own frame.
        o->StartTask([](World& world, float s, int& at) -> Routine {
            co_await WaitSeconds{s};
            at = static_cast<int>(world.TickCount());
        }(w, c.seconds, resumedAt));
        // The bound of 10 ticks makes a wait that never ends fail the check below with -1 instead
        // of hanging the test.
        for (int i = 0; i < 10 && resumedAt < 0; ++i)
            w.Tick(c.dt);
        EXPECT_EQ(resumedAt, c.resumesAtTick) << "wait " << c.seconds << " at dt " << c.dt;
    }
}

TEST_F(TaskTest, WaitUntilAsksOncePerTickAndNotInTheStartingTick) {
    // True from the start, so a condition asked too early would let the task run on inside the
    // start call.
    bool done = true;
    int asked = 0;
    int resumedAt = -1;
    Run(1);
    owner->StartTask([](bool& d, int& n, int& at, World& w) -> Routine {
        co_await WaitUntil{[&] {
            ++n;
            return d;
        }};
        at = static_cast<int>(w.TickCount());
    }(done, asked, resumedAt, world));
    EXPECT_EQ(asked, 0) << "not asked inside the start call";
    done = false;
    Run(3);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(resumedAt, -1);
    done = true;
    Run(1);
    // Tick 1 came before the start, ticks 2 to 4 were answered with false, and tick 5 is the first
    // to get true.
    EXPECT_EQ(resumedAt, 5);
}

TEST_F(TaskTest, ATaskStartedDuringUpdateWaitsAFullFrame) {
    struct Starter : Component {
        std::vector<int>* log = nullptr;
        bool once = false;
        void Update() override {
            if (once)
                return;
            once = true;
            StartTask([](std::vector<int>* l, World& w) -> Routine {
                co_await WaitFrame{};
                l->push_back(static_cast<int>(w.TickCount()));
            }(log, GetWorld()));
        }
    };
    auto* s = world.CreateGameObject("s")->AddComponent<Starter>();
    s->log = &steps;
    Run(1);  // Start, then the first Update starts the task in tick 1
    EXPECT_TRUE(steps.empty()) << "the task pass of tick 1 runs after that Update, but must not resume it";
    Run(1);
    EXPECT_EQ(steps, (std::vector<int>{2}));
}

TEST_F(TaskTest, EndsWhenTheObjectIsDeactivatedAndDoesNotComeBack) {
    owner->StartTask(Frames(this, 5));
    Run(1);
    object->SetActive(false);
    object->SetActive(true);
    Run(3);
    // Step 0 ran in the start call and step 1 in tick 1. Switching the object off ended the task,
    // so ticks 2 to 4 add nothing though the object is active again.
    EXPECT_EQ(steps, (std::vector<int>{0, 1}));
}

TEST_F(TaskTest, EndsWhenTheOwnerIsDestroyedButNotWhenItIsDisabled) {
    owner->StartTask(Frames(this, 5));
    owner->SetEnabled(false);
    Run(2);
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2})) << "a disabled owner's tasks go on";
    world.Destroy(owner);
    Run(1);  // the step of tick 3 still runs: the destroy is carried out at the end of that tick
    Run(2);
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(TaskTest, StartsNothingOnAnInactiveObject) {
    object->SetActive(false);
    owner->StartTask(Frames(this, 1));
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(world.Tasks().Count(), 0u);
}

TEST_F(TaskTest, ATaskThatDeactivatesItsOwnObjectEndsSafely) {
    owner->StartTask([](GameObject* g, std::vector<int>& s) -> Routine {
        co_await WaitFrame{};
        g->SetActive(false);  // stops this very task while it runs
        // Stopping a task does not cut off the step in progress: this line still runs, and the
        // task ends at the next wait, so the 2 is never added.
        s.push_back(1);
        co_await WaitFrame{};
        s.push_back(2);
    }(object, steps));
    Run(3);
    EXPECT_EQ(steps, (std::vector<int>{1}));
}

}  // namespace
