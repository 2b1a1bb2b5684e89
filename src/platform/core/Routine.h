#pragma once
// Timed tasks are C++20 coroutines. A routine is a function returning Routine that co_awaits one of
//   WaitFrame{}      the next step runs in the next tick
//   WaitSeconds{s}   the next step runs in the first tick at which the game clock has advanced by at
//                    least s seconds since the wait began; never in the tick the wait began
//   WaitUntil{done}  the next step runs in the first later tick at which done() returns true (asked
//                    once per tick)
// A Routine does nothing until it is started as a task on a component (Component::StartTask).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/core/Coroutine.h"

namespace platform {

struct WaitFrame {};
struct WaitSeconds {
    float seconds = 0;
};
struct WaitUntil {
    std::function<bool()> isDone;
};

class Routine {
public:
    struct promise_type {
        enum class Wait : std::uint8_t { NONE, FRAME, SECONDS, UNTIL };
        Wait wait = Wait::NONE;
        std::uint64_t waitTick = 0;  // the tick in which the wait began
        double waitStart = 0;        // the game clock when the wait began
        float waitSeconds = 0;
        std::function<bool()> until;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        coro::suspend_always await_transform(WaitFrame);
        coro::suspend_always await_transform(WaitSeconds w);
        coro::suspend_always await_transform(WaitUntil w);

        /// Coroutine frames come from a small free-list pool, so that starting tasks in a steady state
        /// (a delayed call every loop) does not touch the heap once the pool is warm.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;

        /// True when the wait that suspended the routine is over at this tick and game time.
        bool IsDue(std::uint64_t tick, double time) const;
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    explicit operator bool() const { return static_cast<bool>(handle); }
    /// Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle Release() { return std::exchange(handle, {}); }

private:
    explicit Routine(Handle h) : handle(h) {}
    void Reset() {
        if (handle)
            handle.destroy();
        handle = {};
    }
    Handle handle;
};

}  // namespace platform
