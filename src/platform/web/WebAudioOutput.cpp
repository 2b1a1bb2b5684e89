#include "platform/web/WebAudioOutput.h"

// Only the browser build has a page to play in; the desktop has SDL's device (AudioDevice).
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <chrono>

#include "platform/web/WebAudioRing.h"

namespace platform {

namespace {

std::atomic<bool> gOutputOpen{false};

WebAudioRing& PageRing() {
    static WebAudioRing ring;
    return ring;
}

}  // namespace

bool WebAudioOutput::Open(int rate, int blockFrames, RenderFunction renderFunction, void* userData) {
    Close();
    if (gOutputOpen.exchange(true)) {
        error = "the page's audio output is in use";
        return false;
    }
    ring = &PageRing();
    sampleRate = rate;
    block = 128;
    while (block * 2 <= blockFrames && block < 1024)
        block *= 2;
    render = renderFunction;
    user = userData;
    scratch.assign(static_cast<std::size_t>(block) * 2, 0.0f);
    // A new run starts from an empty ring: written catches up with what the worklet played.
    ring->written.store(ring->played.load(std::memory_order_acquire), std::memory_order_release);
    ring->MarkPlayed();
    dropped = 0;
    // The page answers with the frames its device plays at a time, or -1 where it cannot play.
    const int deviceFrames = EM_ASM_INT(
        {
            if (!Module["quibbloAudio"])
                return -1;
            return Module["quibbloAudio"].open($0, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10);
        },
        ring->samples, &ring->written, &ring->played, &ring->running, &ring->underruns, &ring->fill,
        &ring->look, &ring->lowest, &ring->lowestLook, WebAudioRing::CAPACITY, rate);
    if (deviceFrames < 0) {
        error = "this page cannot play sound (no AudioWorklet or no shared memory)";
        gOutputOpen = false;
        return false;
    }
    fill = WebAudioFill(static_cast<std::uint32_t>(deviceFrames));
    ring->fill.store(fill.Frames(), std::memory_order_relaxed);
    stopping = false;
    feeder = std::thread([this] { Feed(); });
    return true;
}

void WebAudioOutput::Close() {
    if (!feeder.joinable())
        return;
    stopping = true;
    emscripten_futex_wake(&ring->played, 1);
    feeder.join();
    EM_ASM({ Module["quibbloAudio"].close(); });
    // Nothing more to play: the worklet finds the ring empty until its context has closed.
    ring->written.store(ring->played.load(std::memory_order_acquire), std::memory_order_release);
    gOutputOpen = false;
}

int WebAudioOutput::QueueFrames() const {
    return ring != nullptr ? static_cast<int>(ring->fill.load(std::memory_order_relaxed)) : 0;
}

std::int64_t WebAudioOutput::PlayedFrames() const {
    // Those dropped are all counted before the worklet plays its first frame of ours.
    return dropped.load(std::memory_order_acquire) + ring->PlayedSinceMark();
}

void WebAudioOutput::FeedUntilPlaying() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::int64_t rendered = 0;
    while (!stopping && !ring->Running()) {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const auto due = static_cast<std::int64_t>(seconds * sampleRate);
        while (rendered + block <= due) {
            render(user, scratch.data(), block);
            rendered += block;
            dropped.store(rendered, std::memory_order_release);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void WebAudioOutput::Feed() {
    FeedUntilPlaying();
    const std::uint32_t firstPlayed = ring->played.load(std::memory_order_acquire);
    const auto calmFrames = static_cast<std::uint32_t>(WebAudioFill::CALM_SECONDS * sampleRate);
    std::uint32_t calmFrom = firstPlayed;  // `played` at the last growth or look
    bool started = false;
    while (!stopping) {
        const std::uint32_t played = ring->played.load(std::memory_order_acquire);
        // A quantum at a time, each handed over as soon as it is there: the worklet may be about to play it.
        while (ring->Room(fill.Frames()) >= WebAudioFill::QUANTUM) {
            // A quantum that would run past the end of the storage is rendered in two.
            const std::uint32_t frames = std::min(WebAudioFill::QUANTUM, ring->Contiguous());
            render(user, ring->WriteAt(), static_cast<int>(frames));
            ring->Commit(frames);
        }
        if (!started) {
            // The page's first second of sound is its start, the device's, the worklet's and this thread's
            // (and the game's busiest, on the tap that turned the sound on): its silence is not the ring's.
            fill.Begin(ring->Underruns());
            started = played - firstPlayed >= static_cast<std::uint32_t>(sampleRate);
            if (started) {
                calmFrom = played;
                ring->BeginLook();
            }
        } else if (fill.Follow(ring->Underruns())) {
            // The worklet found the ring empty: from now on the feeder keeps queued what it lacked more
            // (rendered at once).
            ring->fill.store(fill.Frames(), std::memory_order_relaxed);
            calmFrom = played;
            ring->BeginLook();
            continue;
        } else if (played - calmFrom >= calmFrames) {
            // A calm while: what the tightest quantum of it had to spare, half of it, need not be queued.
            std::uint32_t lowest = 0;
            if (ring->Lowest(lowest) && fill.Calm(lowest))
                ring->fill.store(fill.Frames(), std::memory_order_relaxed);
            calmFrom = played;
            ring->BeginLook();
        }
        // The worklet wakes us each time it has played a quantum; the time-out is a safety net only.
        emscripten_futex_wait(&ring->played, played, 50.0);
    }
}

}  // namespace platform
#endif
