#include "platform/app/StopSignals.h"

#include <atomic>

namespace platform {

namespace {

// Lock-free, so that the handler may write it and both of a window's threads read it.
std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free);

#ifndef __EMSCRIPTEN__
constexpr int SIGNALS[] = {SIGTERM, SIGHUP, SIGINT};

extern "C" void NoteStopSignal(int signal) {
    requested.store(signal, std::memory_order_relaxed);
}
#endif

}  // namespace

StopSignals::StopSignals() {
    requested = 0;
#ifndef __EMSCRIPTEN__
    struct sigaction action = {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the next request finds the default action again, and ends the program however stuck.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < 3; ++i)
        sigaction(SIGNALS[i], &action, &before[i]);
#endif
}

StopSignals::~StopSignals() {
#ifndef __EMSCRIPTEN__
    for (int i = 0; i < 3; ++i)
        sigaction(SIGNALS[i], &before[i], nullptr);
#endif
}

int StopSignals::Requested() {
    return requested.load(std::memory_order_relaxed);
}

const char* StopSignals::Name(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGINT:
            return "SIGINT";
        default:
            return "a signal";
    }
}

}  // namespace platform
