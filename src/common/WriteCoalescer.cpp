/*
 * Each true answer restarts the interval and clears the held mark, so the caller must write then.
 */
#include "common/WriteCoalescer.h"

#include "platform/core/World.h"

namespace quibblo {

bool WriteCoalescer::Changed(double now) {
    if (writtenAt >= 0 && now - writtenAt + platform::GAME_TIME_TOLERANCE < interval) {
        held = true;
        return false;
    }
    held = false;
    writtenAt = now;
    return true;
}

bool WriteCoalescer::Due(double now) {
    // With the default interval, a write at 1.0 and a change held at 1.1 give true from about
    // 1.15.
    if (!held || now - writtenAt + platform::GAME_TIME_TOLERANCE < interval)
        return false;
    held = false;
    writtenAt = now;
    return true;
}

bool WriteCoalescer::TakeHeld(double now) {
    if (!held)
        return false;
    held = false;
    writtenAt = now;
    return true;
}

}  // namespace quibblo
