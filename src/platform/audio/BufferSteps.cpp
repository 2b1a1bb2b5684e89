/*
 * Keeps a rising list of buffer sizes and judges from the gaps between device callbacks when the
 * next one is due. Opened publishes the buffer's duration, and Heard measures gaps against it and
 * raises the flag that WantsStep reads. Step only moves the index, so Opened has to follow it.
 */
#include "platform/audio/BufferSteps.h"

#include <algorithm>

namespace platform {

namespace {

constexpr int SECOND_STEP = 512;

}  // namespace

void BufferSteps::Configure(int rate, int first, int deviceOwn) {
    sampleRate = rate > 0 ? rate : 48000;
    sizes[0] = std::max(16, first);
    count = 1;
    at = 0;
    // Only a size above the last joins: 256 with a device size of 1024 gives 256, 512, 1024; with
    // 480, just 256, 512.
    for (int size : {SECOND_STEP, deviceOwn})
        if (size > sizes[static_cast<std::size_t>(count - 1)])
            sizes[static_cast<std::size_t>(count++)] = size;
}

void BufferSteps::Step() {
    if (CanStep())
        ++at;
}

void BufferSteps::Opened(int frames) {
    const std::int64_t frameCount = frames > 0 ? frames : Frames();
    period.store(frameCount * 1'000'000'000 / sampleRate, std::memory_order_relaxed);
    underruns.store(0, std::memory_order_relaxed);
    wanted.store(false, std::memory_order_relaxed);
    // Released last, so that when Heard sees the new count it also sees the new period.
    openings.fetch_add(1, std::memory_order_release);
}

void BufferSteps::Heard(std::int64_t nanos) {
    if (const int o = openings.load(std::memory_order_acquire); o != seenOpenings) {
        seenOpenings = o;
        openedAt = last = -1;
        recent.fill(0);
        next = 0;
    }
    const std::int64_t buffer = period.load(std::memory_order_relaxed);
    if (buffer == 0)
        return;
    const std::int64_t previous = last;
    last = nanos;
    if (openedAt < 0)
        openedAt = nanos;
    if (previous < 0 || nanos - openedAt < static_cast<std::int64_t>(SETTLE_SECONDS * 1e9))
        return;
    // At 256 frames and 48 kHz the period is 5.33 ms, so a gap up to 10.67 ms passes.
    if (nanos - previous <= 2 * buffer)
        return;
    underruns.fetch_add(1, std::memory_order_relaxed);
    // The ring holds the underruns before this one; the one it replaces is the oldest of the last three.
    const std::int64_t oldest = recent[static_cast<std::size_t>(next)];
    recent[static_cast<std::size_t>(next)] = nanos;
    next = (next + 1) % static_cast<int>(recent.size());
    if (oldest != 0 && nanos - oldest <= static_cast<std::int64_t>(STEP_WINDOW_SECONDS * 1e9))
        wanted.store(true, std::memory_order_release);
}

}  // namespace platform
