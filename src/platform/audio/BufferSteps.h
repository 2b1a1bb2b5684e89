#pragma once
// BufferSteps: the device buffer the sound engine asks for in a window, and when it asks for a larger one.
// The device opens at the smallest size the engine would like (256 frames, 5.3 ms at 48 kHz: what a drop
// waits for at most, on top of the loop's margin). A callback that comes more than two buffers after the one
// before has let the device run dry (it holds one buffer beside the one being filled): an underrun. Three
// within 30 seconds open the device again at the next size up, 512 frames and then the device's own; never
// a smaller one during a run, so that a machine that cannot hold a size is not made to try it again.
//
// Heard() runs on the audio thread, everything else on the engine's; none of it locks or allocates.
#include <array>
#include <atomic>
#include <cstdint>

namespace platform {

class BufferSteps {
public:
    BufferSteps() = default;
    /// `first`: the size the device opens at; `deviceOwn`: the device's own size, the last step.
    BufferSteps(int sampleRate, int first, int deviceOwn) { Configure(sampleRate, first, deviceOwn); }
    /// Sets the sizes, the first one in use; Opened tells when the device has opened at it.
    void Configure(int sampleRate, int first, int deviceOwn);

    /// The sizes in order, the first one opened first; Count() of them.
    int Size(int i) const { return sizes[static_cast<std::size_t>(i)]; }
    int Count() const { return count; }
    /// The size asked for now (the device may have given another: Opened says which).
    int Frames() const { return sizes[static_cast<std::size_t>(at)]; }
    /// A size above the one in use is left.
    bool CanStep() const { return at + 1 < count; }
    /// The next size up; the one in use at the top.
    int Next() const { return sizes[static_cast<std::size_t>(CanStep() ? at + 1 : at)]; }
    /// Moves to the next size up, as the device is opened again at it.
    void Step();

    /// The device opened (again) with buffers of `frames`: the underruns are counted afresh, and its first
    /// second, while it settles, is not watched.
    void Opened(int frames);
    /// Audio thread: a callback began at this steady-clock time (ignored before the first Opened).
    void Heard(std::int64_t nanos);
    /// Underruns since the device last opened.
    std::int64_t Underruns() const { return underruns.load(std::memory_order_relaxed); }
    /// Three underruns came within 30 seconds, and a larger size is left.
    bool WantsStep() const { return CanStep() && wanted.load(std::memory_order_acquire); }

    static constexpr int UNDERRUNS_TO_STEP = 3;
    static constexpr double STEP_WINDOW_SECONDS = 30.0;
    static constexpr double SETTLE_SECONDS = 1.0;

private:
    int sampleRate = 48000;
    std::array<int, 3> sizes{};
    int count = 1;
    int at = 0;

    std::atomic<std::int64_t> period{0};  // nanoseconds of the buffer in use; 0: not watching
    std::atomic<int> openings{0};  // Opened calls: the audio thread starts its watch afresh on a change
    // The audio thread's own.
    int seenOpenings = 0;
    std::int64_t openedAt = -1;  // the first callback's time after an open
    std::int64_t last = -1;
    std::array<std::int64_t, UNDERRUNS_TO_STEP - 1> recent{};  // the times of the underruns before, a ring
    int next = 0;
    std::atomic<std::int64_t> underruns{0};
    std::atomic<bool> wanted{false};
};

}  // namespace platform
