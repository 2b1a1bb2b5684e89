#include "platform/core/TaskScheduler.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace platform {

TaskScheduler::~TaskScheduler() {
    StopAll();
}

bool TaskScheduler::OwnerCanRun(ObjectId owner) {
    auto* c = static_cast<Component*>(Object::Resolve(owner));
    return c && c->GetGameObject().ActiveInHierarchy() && !c->GetGameObject().IsDestroying();
}

void TaskScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h)
        return;
    if (!OwnerCanRun(owner.Id())) {
        h.destroy();
        return;
    }
    // The first step runs inside the start call. It is registered first, so that a stop during this
    // step (its object deactivated or destroyed) finds it.
    tasks.push_back({owner.Id(), h, false});
    std::size_t index = tasks.size() - 1;
    ++depth;
    h.resume();
    --depth;
    // The vector may have grown during the step; find the task again by handle.
    if (index >= tasks.size() || tasks[index].handle != h) {
        auto it = std::find_if(tasks.begin(), tasks.end(), [h](const Task& t) { return t.handle == h; });
        index = static_cast<std::size_t>(it - tasks.begin());
    }
    if (h.done() || !OwnerCanRun(owner.Id()))
        tasks[index].stopped = true;
    Compact();
}

void TaskScheduler::ResumeDue(std::uint64_t tick, double time) {
    const std::size_t count = tasks.size();
    ++depth;
    for (std::size_t i = 0; i < count; ++i) {
        if (tasks[i].stopped)
            continue;
        if (!OwnerCanRun(tasks[i].owner)) {
            tasks[i].stopped = true;
            continue;
        }
        Routine::Handle h = tasks[i].handle;
        if (!h.promise().IsDue(tick, time))
            continue;
        h.resume();
        if (h.done())
            tasks[i].stopped = true;
    }
    --depth;
    Compact();
}

void TaskScheduler::StopOwnedBy(const Component& owner) {
    ObjectId id = owner.Id();
    for (Task& t : tasks)
        if (t.owner == id)
            t.stopped = true;
    Compact();
}

void TaskScheduler::StopAll() {
    for (Task& t : tasks)
        t.stopped = true;
    Compact();
}

std::size_t TaskScheduler::Count() const {
    return static_cast<std::size_t>(
        std::count_if(tasks.begin(), tasks.end(), [](const Task& t) { return !t.stopped; }));
}

void TaskScheduler::Compact() {
    // Frames are destroyed only outside every resume, so a task that stops itself (or its owner) while
    // it runs is not pulled from under its own feet.
    if (depth > 0)
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (tasks[i].stopped) {
            tasks[i].handle.destroy();
        } else {
            tasks[kept++] = tasks[i];
        }
    }
    tasks.resize(kept);
}

}  // namespace platform
