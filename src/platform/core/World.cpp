/*
 * Owns the trees of game objects and drives them tick by tick. A step advances the clock, then
 * runs pending Starts, input, Updates, due tasks, tweens, animation, queued destructions and the
 * end-of-tick hooks, in that order. Callbacks may create, disable or destroy things while a pass
 * runs, so the Start and Update passes walk by index up to a count taken beforehand and tidy their
 * lists afterwards. Flags on each component, such as awoken, live and started, tell which
 * callbacks it has had.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
World* gCurrent = nullptr;
}  // namespace

World::World() : World(Settings{}) {}

World::World(Settings s) : settings(s), rng(s.seed) {
    // Worlds nest: the newest becomes current, and its destructor hands the place back to the one
    // before.
    previous = gCurrent;
    gCurrent = this;
}

World::~World() {
    tearingDown = true;
    while (!roots.empty()) {
        GameObject& last = *roots.back();
        // Takes the root out of the list, which is what ends the loop. The list is read anew each
        // round because callbacks may change it.
        DestroyNow(last);
    }
    tasks.StopAll();
    tweens.Clear();
    classStates.clear();
    if (gCurrent == this)
        gCurrent = previous;
}

World* World::Current() {
    return gCurrent;
}

GameObject* World::CreateGameObject(std::string name, GameObject* parent) {
    std::unique_ptr<GameObject> g(new GameObject(*this, std::move(name)));
    GameObject* raw = g.get();
    raw->parent = parent;
    raw->activeInHierarchy = parent ? parent->activeInHierarchy : true;
    // A child created under a parent already queued for destruction would miss the marking done in
    // Destroy, so it takes the mark here.
    raw->destroyQueued = parent && parent->destroyQueued;
    (parent ? parent->children : roots).push_back(std::move(g));
    return raw;
}

void World::Destroy(Object* target, float delaySeconds) {
    if (!target)
        return;
    // The id is queued instead of the pointer, so a target that dies earlier resolves to null when
    // its turn comes. A negative delay counts as 0.
    destroys.push_back({target->Id(), gameTime + std::max(0.0f, delaySeconds)});
    // A delayed target is not marked: it goes on running until FlushDestroys finds it due.
    if (delaySeconds > 0)
        return;
    // Due at the end of this tick: from now on no Start or Update reaches it (a duplicate manager that
    // removes itself in its Awake must not show its menu once more).
    struct Mark {
        static void Tree(GameObject& g) {
            g.destroyQueued = true;
            for (auto& c : g.components)
                c->destroyQueued = true;
            for (auto& child : g.children)
                Tree(*child);
        }
    };
    if (auto* g = dynamic_cast<GameObject*>(target))
        Mark::Tree(*g);
    else if (auto* c = dynamic_cast<Component*>(target))
        c->destroyQueued = true;
}

void World::DontDestroyOnLoad(GameObject& object) {
    // UnloadScene looks at the flag on roots only, so the object has to become a root for it to
    // count.
    if (object.parent)
        object.SetParent(nullptr, true);
    object.keepAcrossLoads = true;
}

void World::UnloadScene() {
    // Destroy only queues and marks, so the list of roots does not change during this loop.
    for (const auto& root : roots)
        if (!root->keepAcrossLoads)
            Destroy(root.get());
}

GameObject* World::FindActiveByName(std::string_view name) const {
    struct Search {
        static GameObject* In(GameObject& g, std::string_view name) {
            // An inactive or doomed object hides its whole subtree from the search.
            if (!g.ActiveInHierarchy() || g.IsDestroying())
                return nullptr;
            if (g.GetName() == name)
                return &g;
            for (std::size_t i = 0; i < g.ChildCount(); ++i)
                if (GameObject* f = In(*g.GetChild(i), name))
                    return f;
            return nullptr;
        }
    };
    for (const auto& root : roots)
        if (GameObject* f = Search::In(*root, name))
            return f;
    return nullptr;
}

void World::Step(double dt) {
    // The count and the clock move before any callback, so a wait begun in this tick records the
    // same count that ResumeDue gets below and cannot end in the tick it began.
    ++tickCount;
    deltaTime = static_cast<float>(dt);
    gameTime += dt;

    RunStarts();
    // The size is read again each round, so a system added by a callback inside the loop is
    // reached too.
    for (std::size_t i = 0; i < systems.size(); ++i)
        systems[i]->DeliverInput(*this);
    RunUpdates();
    tasks.ResumeDue(tickCount, gameTime);
    tweens.Advance(dt);
    for (std::size_t i = 0; i < systems.size(); ++i)
        systems[i]->AdvanceAnimation(*this, dt);
    FlushDestroys();
    for (std::size_t i = 0; i < systems.size(); ++i)
        systems[i]->EndTick(*this);
}

int World::TicksDue(double wallSeconds) {
    accumulator += std::max(0.0, wallSeconds);
    int due = 0;
    // With a step of 0.02 s, 0.05 s of wall time gives two ticks and leaves 0.01 s for the next
    // call. The tolerance may let a tick run a hair early; the accumulator then dips below zero
    // and the next frame makes up for it.
    while (accumulator + GAME_TIME_TOLERANCE >= settings.fixedStep && due < settings.maxTicksPerFrame) {
        accumulator -= settings.fixedStep;
        ++due;
    }
    // Past the cap the backlog is dropped: the game slows down instead of spiralling.
    if (accumulator >= settings.fixedStep)
        accumulator = 0;
    return due;
}

int World::AdvanceFrame(double wallSeconds) {
    int due = TicksDue(wallSeconds);
    for (int i = 0; i < due; ++i)
        Tick();
    return due;
}

void World::Quit() {
    if (quitting)
        return;
    // Set before the walk, so an OnApplicationQuit that calls Quit again returns at once.
    quitting = true;
    struct Walk {
        static void Quit(GameObject& g) {
            for (std::size_t i = 0; i < g.ComponentCount(); ++i) {
                Component* c = g.GetComponentAt(i);
                if (c->awoken)
                    c->OnApplicationQuit();
            }
            for (std::size_t i = 0; i < g.ChildCount(); ++i)
                Quit(*g.GetChild(i));
        }
    };
    for (std::size_t i = 0; i < roots.size(); ++i)
        Walk::Quit(*roots[i]);
}

void World::AddSystem(WorldSystem* system) {
    // Only the pointer is kept and the World does not delete it, so a system must be removed
    // before it dies.
    systems.push_back(system);
}

void World::RemoveSystem(WorldSystem* system) {
    std::erase(systems, system);
}

void World::SetServiceSlot(void* key, void* service) {
    for (auto& slot : services)
        if (slot.key == key) {
            slot.service = service;
            return;
        }
    services.push_back({key, service});
}

void* World::GetServiceSlot(void* key) const {
    for (const auto& slot : services)
        if (slot.key == key)
            return slot.service;
    return nullptr;
}

// --- component state ------------------------------------------------------------------------------

void World::ComponentAttached(Component& c) {
    if (c.owner->ActiveInHierarchy())
        ComponentBecameActive(c);
}

void World::ComponentBecameActive(Component& c) {
    if (c.destroying)
        return;
    // Awake may destroy this very component; the handle shows that without touching c.
    Ref<Component> self(&c);
    if (!c.awoken) {
        // Set before the call, so an Awake that switches its object off and on again is not run
        // twice.
        c.awoken = true;
        c.Awake();
        if (!self || !c.owner->ActiveInHierarchy())
            return;  // Awake deactivated its own object
    }
    if (c.enabled && !c.live) {
        // Registered before OnEnable, so a component that disables itself there is found and taken
        // out by DisableNow. updateSlot is its index in updates, which saves a search.
        c.live = true;
        c.updateSlot = static_cast<int>(updates.size());
        updates.push_back(&c);
        c.OnEnable();
    }
    // startQueued keeps a component to one entry, however often it is switched off and on before
    // its Start.
    if (!c.started && !c.startQueued) {
        c.startQueued = true;
        pendingStarts.push_back(self);
    }
}

void World::ComponentBecameInactive(Component& c, bool objectDeactivated) {
    if (objectDeactivated)
        tasks.StopOwnedBy(c);
    DisableNow(c);
}

void World::DisableNow(Component& c) {
    if (!c.live)
        return;
    // Cleared before OnDisable, so a nested call returns above and the hook runs once.
    c.live = false;
    if (c.updateSlot >= 0) {
        // Emptied, not erased: RunUpdates may be walking the list, and erasing would shift the
        // slots of the components behind.
        updates[c.updateSlot] = nullptr;
        c.updateSlot = -1;
        updatesDirty = true;
    }
    c.OnDisable();
}

void World::RunStarts() {
    if (pendingStarts.empty())
        return;
    // Only those queued before this pass: a Start that creates objects starts them next tick.
    const std::size_t count = pendingStarts.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = pendingStarts[i].Get();
        if (!c || c->destroying || c->destroyQueued)
            continue;
        if (!c->live) {
            pendingStarts[kept++] = pendingStarts[i];  // starts once it is enabled and active
            continue;
        }
        // Both flags change before Start, so switching the component off and on inside it does not
        // queue a second Start.
        c->startQueued = false;
        c->started = true;
        c->Start();
    }
    // Queued during the pass: move them down behind the kept ones.
    for (std::size_t i = count; i < pendingStarts.size(); ++i)
        pendingStarts[kept++] = pendingStarts[i];
    pendingStarts.resize(kept);
}

// Applies the same tests as RunStarts; a disabled component still waiting in the queue does not
// count as due.
bool World::HasStartsDue() const {
    return std::any_of(pendingStarts.begin(), pendingStarts.end(), [](const Ref<Component>& ref) {
        const Component* c = ref.Get();
        return c != nullptr && c->live && !c->destroying && !c->destroyQueued;
    });
}

void World::RunUpdates() {
    // Components enabled during the pass land behind count and are left for a later tick. Entries
    // are not removed until the loop is over, so the indexes stay valid.
    const std::size_t count = updates.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = updates[i];
        if (c && c->started && !c->destroyQueued)
            c->Update();
    }
    if (!updatesDirty)
        return;
    std::size_t kept = 0;
    for (Component* c : updates) {
        if (!c)
            continue;
        // DisableNow relies on these slots, so they follow each move: [A, null, C] becomes [A, C],
        // and C's slot goes from 2 to 1.
        c->updateSlot = static_cast<int>(kept);
        updates[kept++] = c;
    }
    updates.resize(kept);
    updatesDirty = false;
}

// --- destruction ----------------------------------------------------------------------------------

void World::FlushDestroys() {
    if (destroys.empty())
        return;
    // Index loop: an OnDestroy may ask for more destructions, which are carried out in this flush
    // when they are due.
    for (std::size_t i = 0; i < destroys.size(); ++i) {
        if (destroys[i].due > gameTime + GAME_TIME_TOLERANCE)
            continue;
        // Copied out and cleared first: the callbacks may queue more entries and move the vector's
        // storage, and the cleared id marks this entry as spent.
        ObjectId id = destroys[i].target;
        destroys[i].target = {};
        if (Object* target = Object::Resolve(id))
            DestroyNow(*target);
    }
    // Delayed entries whose target has died in the meantime are dropped as well.
    std::erase_if(destroys,
                  [](const PendingDestroy& d) { return d.target.IsNull() || !Object::Resolve(d.target); });
}

void World::DestroyNow(Object& target) {
    if (auto* g = dynamic_cast<GameObject*>(&target)) {
        DestroyObjectTree(*g);
    } else if (auto* c = dynamic_cast<Component*>(&target)) {
        DestroyComponentNow(*c);
    }
}

void World::DisableTree(GameObject& g) {
    for (std::size_t i = 0; i < g.children.size(); ++i)
        DisableTree(*g.children[i]);
    for (std::size_t i = 0; i < g.components.size(); ++i) {
        Component& c = *g.components[i];
        // Set before OnDisable, so ComponentBecameActive refuses to bring the component back.
        c.destroying = true;
        tasks.StopOwnedBy(c);
        DisableNow(c);
    }
}

// Runs after DisableTree has covered the whole tree. Children come before their parent, and a
// component that never had its Awake gets no OnDestroy.
void World::DestroyHooks(GameObject& g) {
    for (std::size_t i = 0; i < g.children.size(); ++i)
        DestroyHooks(*g.children[i]);
    for (std::size_t i = 0; i < g.components.size(); ++i) {
        Component& c = *g.components[i];
        if (c.awoken)
            c.OnDestroy();
        // Stopped a second time in case OnDisable or OnDestroy started a task.
        tasks.StopOwnedBy(c);
    }
}

void World::DestroyObjectTree(GameObject& g) {
    if (g.destroying)
        return;
    struct Mark {
        static void Tree(GameObject& o) {
            o.destroying = true;
            for (auto& child : o.children)
                Tree(*child);
        }
    };
    // The whole tree is marked before any callback runs, so a nested attempt to destroy an object
    // in it returns at the check above.
    Mark::Tree(g);
    DisableTree(g);
    DestroyHooks(g);

    // Looked up only now, because the hooks may have changed the list.
    auto& siblings = g.parent ? g.parent->children : roots;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&g](const auto& p) { return p.get() == &g; });
    if (it == siblings.end())
        return;
    // Moved out of the list before it is freed, so the list is already consistent while
    // destructors run.
    std::unique_ptr<GameObject> doomed = std::move(*it);
    siblings.erase(it);
    doomed.reset();
}

void World::DestroyComponentNow(Component& c) {
    if (c.destroying)
        return;
    c.destroying = true;
    tasks.StopOwnedBy(c);
    DisableNow(c);
    if (c.awoken)
        c.OnDestroy();
    tasks.StopOwnedBy(c);
    auto& list = c.owner->components;
    auto it = std::find_if(list.begin(), list.end(), [&c](const auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        // The component is freed at the end of this block; c must not be used after it.
        std::unique_ptr<Component> doomed = std::move(*it);
        list.erase(it);
    }
}

}  // namespace platform
