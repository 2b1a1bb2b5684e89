/*
 * Swaps each sample with the oldest in a zero-filled ring, whose position persists between calls.
 */
#include "platform/audio/OutputDelay.h"

#include <algorithm>
#include <utility>

namespace platform {

OutputDelay::OutputDelay(int frames) : line(static_cast<std::size_t>(std::max(frames, 0)) * 2, 0.0f) {}

void OutputDelay::Process(float* interleaved, int frames) {
    // Without slots, line[at] below would be out of bounds.
    if (line.empty())
        return;
    const std::size_t count = static_cast<std::size_t>(std::max(frames, 0)) * 2;
    for (std::size_t i = 0; i < count; ++i) {
        // With two frames, four slots: sample 0 comes out at sample 4.
        std::swap(interleaved[i], line[at]);
        if (++at == line.size())
            at = 0;
    }
}

}  // namespace platform
