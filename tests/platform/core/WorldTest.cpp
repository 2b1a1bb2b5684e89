// The frame loop: hook order, the tick's phases, deferred destruction and frame pacing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"

using namespace platform;

namespace {

// Checks the tick loop by the trace it leaves: hooks and system callbacks call Note, which appends
// to the running test's journal, and the tests compare that list with the expected order. Recorder
// writes down its lifecycle hooks, while PhaseSystem and PhaseProbe mark the phases of a tick. The
// WorldTest fixture points gJournal at its own vector in SetUp and clears it in TearDown. The
// tests at the end need no journal and cover references by id and the geometry of transforms.
std::vector<std::string>* gJournal = nullptr;
// Does nothing while no journal is set, which lets tests outside the fixture use Recorder too.
void Note(const std::string& s) {
    if (gJournal)
        gJournal->push_back(s);
}

// Writes one entry per hook, as its tag and the hook's name. The flags make a hook change the
// world from within, to test the loop while it is walking its objects.
class Recorder : public Component {
public:
    // Read when a hook runs. On an active object AddComponent runs Awake and OnEnable before it
    // returns, so those two still show "r" if the tag is set afterwards.
    std::string tag = "r";
    bool spawnInStart = false;
    /// As a one-instance manager does in its Awake: keep across loads (a root), or remove itself.
    bool moveToRootInAwake = false;
    bool destroyInAwake = false;

protected:
    void Awake() override {
        Note(tag + ".Awake");
        if (moveToRootInAwake)
            GetWorld().DontDestroyOnLoad(GetGameObject());
        // The object is only marked here. OnEnable still follows, and the removal comes at the end
        // of the tick.
        if (destroyInAwake)
            GetWorld().Destroy(&GetGameObject());
    }
    void OnEnable() override { Note(tag + ".OnEnable"); }
    void Start() override {
        Note(tag + ".Start");
        if (spawnInStart) {
            GameObject* child = GetWorld().CreateGameObject("spawned", &GetGameObject());
            child->SetActive(false);  // so that its Awake sees the tag
            child->AddComponent<Recorder>()->tag = "spawned";
            // Awake and OnEnable of the new component run inside this call, and so within the
            // parent's Start.
            child->SetActive(true);
        }
    }
    void Update() override { Note(tag + ".Update"); }
    void OnDisable() override { Note(tag + ".OnDisable"); }
    void OnDestroy() override { Note(tag + ".OnDestroy"); }
    void OnApplicationQuit() override { Note(tag + ".Quit"); }
};

// Marks the three phases in which a system is called, so that their place among updates, tasks and
// destruction can be read from the journal.
class PhaseSystem : public WorldSystem {
public:
    void DeliverInput(World&) override { Note("input"); }
    void AdvanceAnimation(World&, float) override { Note("animation"); }
    void EndTick(World&) override { Note("audio"); }
};

// Starts a task in Start that notes each resume, a tween whose write we observe, and a destroy.
class PhaseProbe : public Component {
protected:
    void Start() override {
        StartTask(Resumes());
        // Ten seconds is far longer than the two ticks of the test, so the tween is still running
        // when the object is destroyed.
        GetWorld().Tweens().LocalScale(GetGameObject(), {2, 2, 2}, 10.0f);
    }
    void Update() override { Note("update"); }
    void OnDestroy() override { Note("destroy"); }

private:
    Routine Resumes() {
        // Has no exit of its own: the task ends when its owner is destroyed.
        for (;;) {
            co_await WaitFrame{};
            Note("task");
        }
    }
};

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { gJournal = &journal; }
    // Runs after the test body, whose World is gone by then, so teardown hooks still reach the
    // journal. Clearing the pointer keeps later tests from writing into a vector that no longer
    // exists.
    void TearDown() override { gJournal = nullptr; }
    std::vector<std::string> journal;
};

TEST_F(WorldTest, HooksRunInTheirOrderAndStartWaitsForTheFirstTick) {
    World world;
    GameObject* g = world.CreateGameObject("g");
    g->AddComponent<Recorder>();
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    world.Tick(0.1f);
    world.Tick(0.1f);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.Update"}));
}

TEST_F(WorldTest, OneTickRunsItsPhasesInOrder) {
    World world;
    PhaseSystem system;
    world.AddSystem(&system);
    GameObject* g = world.CreateGameObject("probe");
    g->AddComponent<PhaseProbe>();
    world.Tick(0.1f);  // Start runs here: the task waits and the tween begins
    // Drops the entries of the first tick, so that the comparison below covers exactly one tick.
    journal.clear();
    float scaleBefore = g->GetTransform().localScale.x;
    world.Destroy(g, 0.1f);  // due in the next tick, which runs every phase before it
    world.Tick(0.1f);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"input", "update", "task", "animation", "destroy", "audio"}));
    // The tween was created in Start, and the animation phase of that same tick already moved it.
    EXPECT_GT(scaleBefore, 1.0f) << "the tween advanced in the first tick";
}

TEST_F(WorldTest, ObjectsMadeDuringStartStartInTheNextTick) {
    World world;
    auto* r = world.CreateGameObject("parent")->AddComponent<Recorder>();
    r->spawnInStart = true;
    world.Tick(0.1f);
    // The child wakes in the middle of its parent's Start, but has neither Start nor Update in
    // this tick.
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "spawned.Awake",
                                                 "spawned.OnEnable", "r.Update"}));
    journal.clear();
    world.Tick(0.1f);
    // Pending Start hooks run ahead of the updates, so the child's Start comes before even its
    // parent's Update.
    EXPECT_EQ(journal, (std::vector<std::string>{"spawned.Start", "r.Update", "spawned.Update"}));
}

// What the window's loop asks to run the tick after a drop at once: is a Start hook waiting for it?
TEST_F(WorldTest, StartsDueAreThoseTheNextTickWillRun) {
    World world;
    EXPECT_FALSE(world.HasStartsDue());
    auto* r = world.CreateGameObject("g")->AddComponent<Recorder>();
    EXPECT_TRUE(world.HasStartsDue()) << "made since the last tick";
    // The answer follows the present state: disabling takes the pending Start out, and enabling
    // puts it back.
    r->SetEnabled(false);
    EXPECT_FALSE(world.HasStartsDue()) << "a disabled one waits, but not for the next tick";
    r->SetEnabled(true);
    EXPECT_TRUE(world.HasStartsDue());
    world.Tick(0.1f);
    EXPECT_FALSE(world.HasStartsDue()) << "started";
    GameObject* doomed = world.CreateGameObject("doomed");
    doomed->AddComponent<Recorder>();
    // The object is still there, but being marked for destruction is enough to cancel its Start.
    world.Destroy(doomed);
    EXPECT_FALSE(world.HasStartsDue()) << "going at the end of the tick, it never starts";
}

TEST_F(WorldTest, DestructionIsDeferredAndRunsChildrenFirst) {
    World world;
    GameObject* parent = world.CreateGameObject("parent");
    parent->AddComponent<Recorder>()->tag = "parent";
    world.CreateGameObject("child", parent)->AddComponent<Recorder>()->tag = "child";
    world.Tick(0.1f);
    journal.clear();
    world.Destroy(parent);
    EXPECT_TRUE(journal.empty()) << "nothing happens before the end of the tick";
    EXPECT_EQ(world.RootCount(), 1u);
    world.Tick(0.1f);  // waiting to be destroyed, neither updates
    // The whole tree is disabled first and destroyed after that, children ahead of their parent in
    // both passes.
    EXPECT_EQ(journal, (std::vector<std::string>{"child.OnDisable", "parent.OnDisable", "child.OnDestroy",
                                                 "parent.OnDestroy"}));
    EXPECT_EQ(world.RootCount(), 0u);
}

TEST_F(WorldTest, AComponentThatRemovesItsObjectInAwakeNeverStartsNorUpdates) {
    World world;
    GameObject* second = world.CreateGameObject("second");
    // Inactive while it is set up, because Awake would otherwise run inside AddComponent, before
    // the flag could be set.
    second->SetActive(false);
    auto* r = second->AddComponent<Recorder>();
    r->destroyInAwake = true;
    second->SetActive(true);
    world.Tick(0.1f);
    // Awake and OnEnable come from SetActive, the other two from the end of the tick. OnDisable
    // still pairs with OnEnable although the component never started.
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnDestroy"}));
    EXPECT_EQ(world.RootCount(), 0u);
}

TEST_F(WorldTest, AChildThatMovesToTheRootWhileItsTreeWakesLeavesItsNextSiblingAwake) {
    World world;
    GameObject* scene = world.CreateGameObject("scene");
    // Holds back Awake until the three children are in place, so that one call wakes the whole
    // tree.
    scene->SetActive(false);
    auto* manager = world.CreateGameObject("manager", scene)->AddComponent<Recorder>();
    manager->tag = "manager";
    manager->moveToRootInAwake = true;
    GameObject* next = world.CreateGameObject("next", scene);
    next->AddComponent<Recorder>()->tag = "next";
    world.CreateGameObject("last", scene)->AddComponent<Recorder>()->tag = "last";
    // The manager leaves the scene's child list while that list is being walked. A walk by plain
    // index would then step over "next", which has moved into the freed place.
    scene->SetActive(true);
    EXPECT_EQ(manager->GetGameObject().GetParent(), nullptr);
    EXPECT_TRUE(next->ActiveInHierarchy());
    world.Tick(0.1f);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"manager.Awake", "manager.OnEnable", "next.Awake", "next.OnEnable",
                                        "last.Awake", "last.OnEnable", "manager.Start", "next.Start",
                                        "last.Start", "manager.Update", "next.Update", "last.Update"}));
}

TEST_F(WorldTest, DelayedDestroyWaitsForItsTime) {
    World world;
    GameObject* g = world.CreateGameObject("g");
    Ref<GameObject> ref(g);
    world.Destroy(g, 1.0f);
    // Nine ticks of 0.1 s stop one short of the due time, and the tenth reaches it.
    for (int i = 0; i < 9; ++i)
        world.Tick(0.1f);
    EXPECT_TRUE(ref) << "0.9 s in";
    world.Tick(0.1f);
    EXPECT_FALSE(ref) << "1.0 s in";
}

TEST_F(WorldTest, DeactivatingAndReactivatingCallsDisableAndEnable) {
    World world;
    GameObject* parent = world.CreateGameObject("parent");
    auto* r = world.CreateGameObject("child", parent)->AddComponent<Recorder>();
    world.Tick(0.1f);
    journal.clear();
    parent->SetActive(false);
    EXPECT_FALSE(r->IsActiveAndEnabled());
    // A tick while the parent is off adds no update, which the comparison below would show.
    world.Tick(0.1f);
    parent->SetActive(true);
    world.Tick(0.1f);
    // Coming back runs OnEnable again but neither Awake nor Start: those two run once in a
    // component's life.
    EXPECT_EQ(journal, (std::vector<std::string>{"r.OnDisable", "r.OnEnable", "r.Update"}));
}

TEST_F(WorldTest, AwakeWaitsUntilTheObjectIsFirstActive) {
    World world;
    GameObject* g = world.CreateGameObject("g");
    g->SetActive(false);
    g->AddComponent<Recorder>();
    EXPECT_TRUE(journal.empty());
    g->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

// The inner block ends the World's life before the last check, so its destructor runs the
// OnDestroy hook.
TEST_F(WorldTest, QuitCallsEveryComponentThenTeardownDestroysAll) {
    {
        World world;
        world.CreateGameObject("a")->AddComponent<Recorder>()->tag = "a";
        world.Quit();
        EXPECT_EQ(journal.back(), "a.Quit");
    }
    EXPECT_EQ(journal.back(), "a.OnDestroy");
}

TEST_F(WorldTest, AdvanceFrameRunsFixedStepsAndCapsAStall) {
    World::Settings s;
    s.fixedStep = 1.0 / 240.0;
    s.maxTicksPerFrame = 8;
    World world(s);
    // One frame of 1/60 s holds four steps of 1/240 s.
    EXPECT_EQ(world.AdvanceFrame(1.0 / 60.0), 4);
    EXPECT_EQ(world.AdvanceFrame(0.001), 0);
    // A step is about 0.00417 s. The 0.001 s left from the call before and this 0.0035 s make
    // 0.0045 s, enough for one step.
    EXPECT_EQ(world.AdvanceFrame(0.0035), 1) << "the remainder carries over";
    // Five seconds would be 1200 steps. The cap runs 8, and the rest is thrown away so that later
    // frames need not catch up.
    EXPECT_EQ(world.AdvanceFrame(5.0), 8) << "a five-second stall runs only the cap";
    EXPECT_EQ(world.AdvanceFrame(0.0), 0) << "and drops the backlog";
    EXPECT_FLOAT_EQ(world.DeltaTime(), static_cast<float>(1.0 / 240.0));
}

TEST_F(WorldTest, FindsTheFirstActiveComponentOfAType) {
    World world;
    // Made first, so a search that ignored the active state would find this one instead of "deep".
    GameObject* off = world.CreateGameObject("off");
    off->AddComponent<Recorder>()->tag = "off";
    off->SetActive(false);
    GameObject* on = world.CreateGameObject("on");
    // Sits one level down, so both searches have to go below the roots.
    auto* r = world.CreateGameObject("deep", on)->AddComponent<Recorder>();
    EXPECT_EQ(world.FindObjectOfType<Recorder>(), r);
    EXPECT_EQ(world.FindActiveByName("deep"), &r->GetGameObject());
    EXPECT_EQ(world.FindActiveByName("off"), nullptr);
}

TEST_F(WorldTest, UnloadSceneKeepsObjectsKeptAcrossLoads) {
    World world;
    GameObject* parent = world.CreateGameObject("parent");
    GameObject* keeper = world.CreateGameObject("keeper", parent);
    // Has to come before UnloadScene: it takes the keeper out from under its parent, which would
    // otherwise take the keeper along when it goes.
    world.DontDestroyOnLoad(*keeper);
    EXPECT_EQ(keeper->GetParent(), nullptr) << "a kept object becomes a root";
    world.UnloadScene();
    // The unloaded objects go at the end of this tick.
    world.Tick(0.1f);
    ASSERT_EQ(world.RootCount(), 1u);
    EXPECT_EQ(world.GetRoot(0), keeper);
}

TEST(RefTest, TestsFalseAfterDestroyAndAfterItsSlotIsReused) {
    World world;
    GameObject* g = world.CreateGameObject("g");
    Ref<GameObject> ref(g);
    // Copied now, to compare with the id of the object that takes over the slot.
    ObjectId old = ref.Id();
    EXPECT_TRUE(ref);
    world.Destroy(g);
    EXPECT_TRUE(ref) << "still there until the end of the tick";
    world.Tick(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);
    // The next object takes the freed slot, under a new generation.
    GameObject* next = world.CreateGameObject("next");
    EXPECT_EQ(next->Id().slot, old.slot);
    EXPECT_NE(next->Id().generation, old.generation);
    // The slot is in use again, but the reference still carries the old generation, so it does not
    // turn into a reference to the new object.
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Ref<GameObject>(next));
}

TEST(RefTest, ComponentRefDiesWithItsObject) {
    World world;
    GameObject* g = world.CreateGameObject("g");
    Ref<Recorder> r(g->AddComponent<Recorder>());
    world.Destroy(g);
    world.Tick(0.1f);
    EXPECT_FALSE(r);
}

TEST(RectTransformTest, AnchorsPivotAndWorldPositionAgree) {
    World world;
    GameObject* root = world.CreateGameObject("canvas");
    root->GetTransform().sizeDelta = {1920, 1080};
    GameObject* bar = world.CreateGameObject("bar", root);
    auto& t = bar->GetTransform();
    t.anchorMin = {0, 0};
    // The anchors span the parent's full width along its bottom edge, so sizeDelta adds 0 to a
    // width of 1920 and gives the height of 200 outright.
    t.anchorMax = {1, 0};
    t.pivot = {0.5f, 0};
    t.sizeDelta = {0, 200};
    t.anchoredPosition = {0, 50};
    EXPECT_EQ(t.GetSize(), (Vector2{1920, 200}));
    // The canvas is centred on the origin, so its bottom edge is at -540, and the bar's pivot sits
    // 50 above that.
    EXPECT_EQ(t.GetWorldPosition(), (Vector3{0, -490, 0}));
    GameObject* icon = world.CreateGameObject("icon", bar);
    icon->GetTransform().anchoredPosition = {100, 20};
    root->GetTransform().localScale = {2, 2, 1};
    // The icon hangs from the bar's centre, which is 100 above the bar's pivot, and 20 more makes
    // 120. The root's scale doubles the lot: x is 2 * 100 and y is 2 * (-490 + 120) = -740.
    EXPECT_EQ(icon->GetTransform().GetWorldPosition(), (Vector3{200, -980 + 2 * 120, 0}));
    icon->GetTransform().SetWorldPosition({0, 0, 0});
    // Going from world to local and back involves rounding, so this allows a small error where the
    // checks above are exact.
    EXPECT_NEAR(icon->GetTransform().GetWorldPosition().x, 0, 1e-3);
    EXPECT_NEAR(icon->GetTransform().GetWorldPosition().y, 0, 1e-3);
}

TEST(RectTransformTest, ReparentingKeepsTheWorldPosition) {
    World world;
    GameObject* a = world.CreateGameObject("a");
    a->GetTransform().anchoredPosition = {300, 100};
    GameObject* b = world.CreateGameObject("b");
    b->GetTransform().anchoredPosition = {50, 50};
    // The true asks for the world position to be kept, so the local one is rewritten: 50 - 300 =
    // -250 and 50 - 100 = -50.
    b->SetParent(a, true);
    EXPECT_EQ(b->GetTransform().GetWorldPosition(), (Vector3{50, 50, 0}));
    EXPECT_EQ(b->GetTransform().anchoredPosition, (Vector2{-250, -50}));
    EXPECT_EQ(b->GetPath(), "a/b");
    EXPECT_EQ(a->Find("b"), b);
}

}  // namespace
