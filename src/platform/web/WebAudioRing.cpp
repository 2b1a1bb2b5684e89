/*
 * Does the index arithmetic of a sound queue with one writer and one reader, and sizes how much is
 * kept in it. The writer asks Room, renders at WriteAt for no more than Contiguous frames, then
 * calls Commit to publish them. Follow raises the target that Room is given and Calm lowers it,
 * between its starting size and CAPACITY.
 */
#include "platform/web/WebAudioRing.h"

#include <algorithm>

namespace platform {

std::uint32_t WebAudioRing::Queued() const {
    // Unsigned subtraction: right across the counters' wrap.
    return written.load(std::memory_order_relaxed) - played.load(std::memory_order_acquire);
}

std::uint32_t WebAudioRing::Room(std::uint32_t fill) const {
    const std::uint32_t queued = Queued();
    const std::uint32_t most = std::min(fill, CAPACITY);
    // After the fill shrinks, more than `most` may be queued; the unsigned difference would then
    // wrap to a huge room.
    return queued >= most ? 0 : most - queued;
}

float* WebAudioRing::WriteAt() {
    return samples + 2 * (written.load(std::memory_order_relaxed) & (CAPACITY - 1));
}

std::uint32_t WebAudioRing::Contiguous() const {
    return CAPACITY - (written.load(std::memory_order_relaxed) & (CAPACITY - 1));
}

void WebAudioRing::Commit(std::uint32_t frames) {
    // Release: the samples are in memory before the worklet sees them counted.
    written.store(written.load(std::memory_order_relaxed) + frames, std::memory_order_release);
}

void WebAudioRing::MarkPlayed() {
    markSeen = played.load(std::memory_order_acquire);
    markTotal = 0;
}

std::int64_t WebAudioRing::PlayedSinceMark() const {
    const std::uint32_t now = played.load(std::memory_order_acquire);
    markTotal += now - markSeen;  // unsigned: right across the wrap
    markSeen = now;
    return markTotal;
}

bool WebAudioRing::Lowest(std::uint32_t& frames) const {
    if (lowestLook.load(std::memory_order_acquire) != look.load(std::memory_order_relaxed))
        return false;
    frames = lowest.load(std::memory_order_relaxed);
    return true;
}

WebAudioFill::WebAudioFill(std::uint32_t deviceFrames) {
    const std::uint32_t device = std::min(deviceFrames, WebAudioRing::CAPACITY);
    const std::uint32_t quanta = (device + QUANTUM - 1) / QUANTUM;
    // 300 device frames make 3 quanta, 384 frames; 0 makes the minimum, 256.
    least = frames = std::max<std::uint32_t>(2, quanta) * QUANTUM;
}

bool WebAudioFill::Calm(std::uint32_t lowest) {
    if (lowest < 2 * QUANTUM || frames <= least)
        return false;  // not a whole quantum to spare
    const std::uint32_t spare = lowest - QUANTUM;
    // A lowest of 640 spares 512 and gives back 256; a lowest of 256 spares 128, whose half rounds
    // to no quantum, so one goes.
    const std::uint32_t give = std::max<std::uint32_t>(1, spare / 2 / QUANTUM) * QUANTUM;
    frames = std::max(least, frames - std::min(give, frames));
    return true;
}

bool WebAudioFill::Follow(std::uint32_t underruns) {
    const std::uint32_t silent = underruns - seen;  // unsigned: right across the counter's wrap
    // Taken even when the ring is full, so old silence is not counted again after a shrink.
    seen = underruns;
    if (silent == 0 || frames >= WebAudioRing::CAPACITY)
        return false;
    // Compared before multiplying, so a large count cannot overflow: 3 silent quanta add 384
    // frames, 4 or more add 512.
    const std::uint32_t step = silent >= MAX_STEP / QUANTUM ? MAX_STEP : silent * QUANTUM;
    frames = std::min(WebAudioRing::CAPACITY, frames + step);
    ++growths;
    return true;
}

}  // namespace platform
