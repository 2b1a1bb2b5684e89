#pragma once
// The sound a browser page plays: stereo frames in the program's shared memory, written by the mixer's
// feeder thread (WebAudioOutput) and read by the page's AudioWorklet processor (web/audio-worklet.js),
// which loads and stores the same words with Atomics. Each word has one writer, so neither side locks:
// the feeder writes `written` and the samples, the worklet writes `played`, `running` and `underruns`.
// The counters are frame counts that wrap at 2^32; only their differences are used.
//
// How much the feeder keeps queued is a WebAudioFill: as little as the page's device holds without an
// underrun, since every queued frame is heard that much later.
#include <atomic>
#include <cstdint>

namespace platform {

class WebAudioRing {
public:
    /// Frames the ring holds: a power of two, 85 ms at 48 kHz.
    static constexpr std::uint32_t CAPACITY = 4096;

    /// Feeder: frames written and not yet played.
    std::uint32_t Queued() const;
    /// Feeder: how many frames it may write now so that at most `fill` are queued (never more than the
    /// ring holds, whatever `fill` says).
    std::uint32_t Room(std::uint32_t fill) const;
    /// Feeder: where the next frame goes.
    float* WriteAt();
    /// Feeder: frames from WriteAt() to the end of the storage; a write goes no further.
    std::uint32_t Contiguous() const;
    /// Feeder: `frames` more frames are there to be played.
    void Commit(std::uint32_t frames);
    /// True once the worklet has begun to play (the page's audio started on a gesture).
    bool Running() const { return running.load(std::memory_order_acquire) != 0; }
    std::uint32_t Underruns() const { return underruns.load(std::memory_order_relaxed); }
    /// Feeder: begins a new look at how low the queue runs (what Lowest answers from now on).
    void BeginLook() { look.fetch_add(1, std::memory_order_release); }
    /// Feeder: the fewest frames the worklet found queued as a quantum began, since BeginLook; false while
    /// it has begun no quantum since.
    bool Lowest(std::uint32_t& frames) const;

    /// Clock reader (one thread): counts the frames played from now on.
    void MarkPlayed();
    /// Clock reader: the frames the worklet has played since MarkPlayed(), in 64 bits, so that the count
    /// goes on past the counter's wrap (read at least once every 2^31 frames, 12 hours at 48 kHz).
    std::int64_t PlayedSinceMark() const;

    // The words the worklet reads and writes; their addresses are handed to the page.
    std::atomic<std::uint32_t> written{0};
    std::atomic<std::uint32_t> played{0};
    std::atomic<std::uint32_t> running{0};
    std::atomic<std::uint32_t> underruns{0};
    /// The frames the feeder keeps queued (WebAudioFill), for the page to read; the feeder writes it.
    std::atomic<std::uint32_t> fill{0};
    /// The feeder's look: a count it bumps to begin a new one (BeginLook).
    std::atomic<std::uint32_t> look{0};
    /// The worklet's: the fewest frames it found queued as a quantum began during the look `lowestLook`.
    std::atomic<std::uint32_t> lowest{0};
    std::atomic<std::uint32_t> lowestLook{0};
    alignas(16) float samples[CAPACITY * 2] = {};

    static_assert((CAPACITY & (CAPACITY - 1)) == 0, "the capacity must be a power of two");
    static_assert(std::atomic<std::uint32_t>::is_always_lock_free,
                  "the worklet reads these words as plain memory");

private:
    mutable std::uint32_t markSeen = 0;  // `played` at the clock reader's last look
    mutable std::int64_t markTotal = 0;  // frames played from the mark to that look
};

/// How many frames the feeder keeps queued ahead of the worklet. The browser renders a device buffer's
/// quanta back to back, so the ring must hold at least that many frames when a buffer begins; it starts
/// there (whole quanta, at least two) and, each time the worklet has had to play silence since the feeder
/// last looked, grows by the quanta of silence it played (what the feeder lacked; at most MAX_STEP, so
/// that one long stall does not make it long for good), up to the ring's capacity, as the desktop's lead
/// grows by what a tick that came too late lacked. As that lead does, it shrinks while it is ample: after
/// a calm while (CALM_SECONDS without an underrun) it gives back half of what the tightest quantum of that
/// while had to spare, so that a stall (a stage loading on a busy machine) does not keep it long for good,
/// and never goes below where it started: every queued frame is heard that much later.
class WebAudioFill {
public:
    /// Frames the worklet plays at a time.
    static constexpr std::uint32_t QUANTUM = 128;
    /// The most one look makes it grow by.
    static constexpr std::uint32_t MAX_STEP = 4 * QUANTUM;
    /// Seconds of sound without an underrun before it looks whether it may shrink.
    static constexpr double CALM_SECONDS = 4.0;

    /// `deviceFrames`: what the page's device plays at a time (0 where the page does not say).
    explicit WebAudioFill(std::uint32_t deviceFrames = 0);

    std::uint32_t Frames() const { return frames; }
    /// Times it has grown.
    std::uint32_t Growths() const { return growths; }
    /// The worklet's underrun count at the end of the page's start (its first second of sound): those are
    /// the start's, and only later ones make the fill grow.
    void Begin(std::uint32_t underruns) { seen = underruns; }
    /// The feeder's look at the worklet's underrun count (quanta of silence played): true when it rose
    /// since the last look, and the fill grew.
    bool Follow(std::uint32_t underruns);
    /// The feeder's look after a calm while: `lowest` is the fewest frames the worklet found queued as a
    /// quantum began in it. What it had beyond that quantum it did not need: half of it goes, in whole
    /// quanta (at least one), down to where the fill started. True when it shrank.
    bool Calm(std::uint32_t lowest);

private:
    std::uint32_t least;  // where it started
    std::uint32_t frames;
    std::uint32_t seen = 0;
    std::uint32_t growths = 0;
};

}  // namespace platform
