#pragma once
// Runs the World's timed tasks. Each task belongs to a component and ends, without running further,
// when that component is destroyed or its object is destroyed or deactivated. Disabling only the
// component does not stop its tasks. Tasks started during a pass are first resumed by the next pass.
#include <cstddef>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {

class Component;

class TaskScheduler {
public:
    TaskScheduler() = default;
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    /// Runs the routine's first step now; keeps it if it is still waiting afterwards.
    void Start(Component& owner, Routine routine);
    /// Resumes every task whose wait is over. Call once per tick, after the every-frame hooks.
    void ResumeDue(std::uint64_t tick, double time);
    /// Ends every task of this component at once.
    void StopOwnedBy(const Component& owner);
    void StopAll();

    std::size_t Count() const;

private:
    struct Task {
        ObjectId owner;
        Routine::Handle handle;
        bool stopped = false;
    };
    static bool OwnerCanRun(ObjectId owner);
    void Compact();

    std::vector<Task> tasks;
    int depth = 0;  // > 0 while a step runs: frames are destroyed only when no step is running
};

}  // namespace platform
