#pragma once
// World: the scene tree and the frame loop.
//
// Logic runs at a fixed step (1/240 s unless told otherwise), whatever the display's rate. A rendered
// frame calls AdvanceFrame with the wall-clock time since the last one; it runs as many ticks as that
// asks for, at most maxTicksPerFrame, and drops the rest, so that a stall cannot spiral.
//
// World::Tick(dt), in this order:
//   1. advance the clock: the tick count, the frame time step (dt) and the game clock (the steps added
//      up in double precision);
//   2. Start hooks of the components created since the last tick (those enabled and active);
//   3. deliver input (systems' DeliverInput: the UI event system);
//   4. Update hooks, in the order the components were enabled;
//   5. resume the timed tasks whose wait is over;
//   6. advance the tweens, then the systems' animation (animators);
//   7. carry out the destructions that are due (OnDisable, then OnDestroy, children first);
//   8. hand the tick's audio commands to the mixer (systems' EndTick).
// Drawing happens once per rendered frame, after its ticks, outside the World.
//
// Destruction is deferred to step 7 (or to its time, for a delayed destroy); an object whose destruction
// is due at the end of the tick gets no Start or Update in the meantime. Lists walked during a pass
// mark removals and compact afterwards; what is added during a pass runs from the next one.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/TaskScheduler.h"
#include "platform/core/Tween.h"

namespace platform {

/// Game-time comparisons allow this much error: the clock adds up binary steps, which miss most decimal
/// times by a hair (ten steps of 0.1 s add up to a little less than 1 s). A microsecond is far below a
/// tick.
inline constexpr double GAME_TIME_TOLERANCE = 1e-6;

/// An engine subsystem that takes part in the tick (event system, animators, audio).
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void DeliverInput(World&) {}
    virtual void AdvanceAnimation(World&, float /*dt*/) {}
    virtual void EndTick(World&) {}
};

class World {
public:
    struct Settings {
        double fixedStep = 1.0 / 240.0;
        int maxTicksPerFrame = 24;
        std::uint64_t seed = 0;
    };

    World();
    explicit World(Settings settings);
    /// Tears everything down: OnDisable and OnDestroy of every component, children first.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The World being run (the most recently created one that is still alive).
    static World* Current();

    // --- objects -------------------------------------------------------------------------------
    /// A new, active, empty object under parent (null: a root object).
    GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);
    /// Destroys a game object or a component at the end of this tick, or delaySeconds of game time later.
    /// Without a delay, its Start and Update hooks no longer run from this call on.
    void Destroy(Object* target, float delaySeconds = 0);
    /// Keeps a root object when another scene is loaded.
    void DontDestroyOnLoad(GameObject& object);
    /// Destroys (at the end of the tick) every root object that is not kept across loads.
    void UnloadScene();

    std::size_t RootCount() const { return roots.size(); }
    GameObject* GetRoot(std::size_t index) const { return roots[index].get(); }
    /// The first object active in the hierarchy with this name, searched depth first.
    GameObject* FindActiveByName(std::string_view name) const;
    /// The first component of type T on an object active in the hierarchy, depth first.
    template <class T>
    T* FindObjectOfType() const {
        for (const auto& root : roots)
            if (T* t = FindIn<T>(*root))
                return t;
        return nullptr;
    }

    // --- the frame loop ------------------------------------------------------------------------
    /// One tick of the fixed step. The game clock adds the step in double precision, so that tick N stays
    /// within nanoseconds of N steps (after 30 minutes at 1/240 s, under a thousandth of a sample at
    /// 48 kHz): an audio start lands on its whole sample for as long as the game runs.
    void Tick() { Step(settings.fixedStep); }
    void Tick(float dt) { Step(dt); }
    /// `ticks` steps of time as one tick, for a run that got no frames for a while (a browser tab that was
    /// hidden) and skips what it missed: timers and tweens jump ahead, game time stays on the steps' grid.
    void Skip(int ticks) { Step(ticks * settings.fixedStep); }
    /// Runs the ticks that wallSeconds of real time ask for; returns how many ran.
    int AdvanceFrame(double wallSeconds);
    /// How many ticks wallSeconds of real time ask for, counting them as run (at most maxTicksPerFrame;
    /// a longer backlog is dropped). The caller then runs that many Tick()s.
    int TicksDue(double wallSeconds);
    /// True when a component waits for the Start hook the next tick will run (created since the last tick).
    bool HasStartsDue() const;
    /// The application quits: OnApplicationQuit on every component. Call before the World is destroyed.
    void Quit();
    bool IsQuitting() const { return quitting; }

    float DeltaTime() const { return deltaTime; }
    double GameTime() const { return gameTime; }
    std::uint64_t TickCount() const { return tickCount; }
    const Settings& GetSettings() const { return settings; }

    TaskScheduler& Tasks() { return tasks; }
    TweenManager& Tweens() { return tweens; }
    RandomGenerator& Rng() { return rng; }

    void AddSystem(WorldSystem* system);
    void RemoveSystem(WorldSystem* system);

    // --- services and class-wide state ---------------------------------------------------------
    /// Services are not owned by the World; whoever sets one keeps it alive while the World runs.
    template <class T>
    void SetService(T* service) {
        SetServiceSlot(TypeKey<T>(), service);
    }
    template <class T>
    T* GetService() const {
        return static_cast<T*>(GetServiceSlot(TypeKey<T>()));
    }
    /// State that a class keeps for the life of this World (e.g. a one-instance registry); created on
    /// first use, destroyed with the World, so that worlds made one after another start clean.
    template <class S>
    S& ClassState() {
        void* key = TypeKey<S>();
        for (auto& entry : classStates)
            if (entry.key == key)
                return *static_cast<S*>(entry.state.get());
        classStates.push_back({key, StatePtr(new S(), [](void* p) { delete static_cast<S*>(p); })});
        return *static_cast<S*>(classStates.back().state.get());
    }

private:
    friend class GameObject;
    friend class Component;

    template <class T>
    static void* TypeKey() {
        static char key;
        return &key;
    }
    template <class T>
    static T* FindIn(const GameObject& g) {
        if (!g.ActiveInHierarchy() || g.IsDestroying())
            return nullptr;
        if (T* t = g.GetComponent<T>())
            return t;
        for (std::size_t i = 0; i < g.ChildCount(); ++i)
            if (T* t = FindIn<T>(*g.GetChild(i)))
                return t;
        return nullptr;
    }
    void SetServiceSlot(void* key, void* service);
    void* GetServiceSlot(void* key) const;

    // Called by GameObject and Component as their state changes.
    void ComponentBecameActive(Component& c);
    void ComponentBecameInactive(Component& c, bool objectDeactivated);
    void ComponentAttached(Component& c);

    void Step(double dt);
    void RunStarts();
    void RunUpdates();
    void FlushDestroys();
    void DestroyNow(Object& target);
    void DestroyObjectTree(GameObject& g);
    void DisableTree(GameObject& g);
    void DestroyHooks(GameObject& g);
    void DestroyComponentNow(Component& c);
    void DisableNow(Component& c);

    Settings settings;
    World* previous = nullptr;
    std::vector<std::unique_ptr<GameObject>> roots;

    std::vector<Ref<Component>> pendingStarts;
    std::vector<Component*> updates;
    bool updatesDirty = false;

    struct PendingDestroy {
        ObjectId target;
        double due;
    };
    std::vector<PendingDestroy> destroys;

    TaskScheduler tasks;
    TweenManager tweens;
    RandomGenerator rng;
    std::vector<WorldSystem*> systems;

    struct ServiceSlot {
        void* key;
        void* service;
    };
    std::vector<ServiceSlot> services;
    using StatePtr = std::unique_ptr<void, void (*)(void*)>;
    struct ClassStateSlot {
        void* key;
        StatePtr state;
    };
    std::vector<ClassStateSlot> classStates;

    double accumulator = 0;
    double gameTime = 0;
    float deltaTime = 0;
    std::uint64_t tickCount = 0;
    bool quitting = false;
    bool tearingDown = false;
};

/// The frame time step and the game clock of the current World, as every component sees them.
class Time {
public:
    static float DeltaTime() { return World::Current() ? World::Current()->DeltaTime() : 0.0f; }
    static double GameTime() { return World::Current() ? World::Current()->GameTime() : 0.0; }
    static std::uint64_t TickCount() { return World::Current() ? World::Current()->TickCount() : 0; }
};

}  // namespace platform
