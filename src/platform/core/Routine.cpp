/*
 * Supplies the coroutine side of timed tasks: pooled frames, the record of what a routine waits
 * for, and the test for whether that wait is over. Each wait passes through await_transform, which
 * stores its kind with the current tick and game time in the promise and suspends; the scheduler
 * later asks IsDue before it resumes the routine.
 */
#include "platform/core/Routine.h"

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace platform {

namespace {
// Frames are rounded up to 64-byte classes; freed frames are kept for reuse. Main thread only, like
// every timed task.
constexpr std::size_t CLASS_BYTES = 64;
constexpr std::size_t CLASSES = 32;  // frames up to 2 KiB are pooled, bigger ones use the heap

struct FramePool {
    std::vector<void*> free[CLASSES];
    ~FramePool() {
        for (auto& list : free)
            for (void* p : list)
                ::operator delete(p);
    }
};
FramePool& Pool() {
    static FramePool pool;
    return pool;
}
std::size_t ClassOf(std::size_t size) {
    // Rounds up: 64 bytes are class 1, 65 bytes class 2.
    return (size + CLASS_BYTES - 1) / CLASS_BYTES;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    std::size_t k = ClassOf(size);
    if (k < CLASSES) {
        auto& list = Pool().free[k];
        if (!list.empty()) {
            void* p = list.back();
            list.pop_back();
            return p;
        }
        return ::operator new(k* CLASS_BYTES);
    }
    return ::operator new(size);
}

// The size must lead to the same class as in operator new, so that a list holds only blocks of its
// own size.
void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    std::size_t k = ClassOf(size);
    if (k < CLASSES) {
        auto& list = Pool().free[k];
        // push_back may need memory and throw, which would terminate the program in a noexcept
        // function; the block is then given back to the heap instead.
        try {
            list.push_back(p);
            return;
        } catch (...) {
        }
    }
    ::operator delete(p);
}

void Routine::promise_type::unhandled_exception() {
    // A routine that throws ends; the frame loop goes on.
    try {
        // Rethrown only to learn its type. Returning normally from here takes the coroutine to its
        // final suspend, where done() is true.
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error(std::string("A timed task ended with an exception: ") + e.what());
    } catch (...) {
        Log::Error("A timed task ended with an exception");
    }
}

static void BeginWait(Routine::promise_type& p, Routine::promise_type::Wait kind) {
    p.wait = kind;
    World* w = World::Current();
    p.waitTick = w ? w->TickCount() : 0;
    p.waitStart = w ? w->GameTime() : 0;
}

coro::suspend_always Routine::promise_type::await_transform(WaitFrame) {
    BeginWait(*this, Wait::FRAME);
    return {};
}

coro::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    BeginWait(*this, Wait::SECONDS);
    waitSeconds = w.seconds;
    return {};
}

coro::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    BeginWait(*this, Wait::UNTIL);
    until = std::move(w.isDone);
    return {};
}

bool Routine::promise_type::IsDue(std::uint64_t tick, double time) const {
    if (tick <= waitTick)
        return false;  // never in the tick the wait began
    switch (wait) {
        case Wait::NONE:
        case Wait::FRAME:
            return true;
        case Wait::SECONDS:
            // The tolerance covers rounding in the summed clock, so a time that falls a hair short
            // of the wait still counts as reached.
            return time - waitStart + GAME_TIME_TOLERANCE >= static_cast<double>(waitSeconds);
        case Wait::UNTIL:
            // An empty function counts as done, since calling it would throw.
            return !until || until();
    }
    return true;
}

}  // namespace platform
