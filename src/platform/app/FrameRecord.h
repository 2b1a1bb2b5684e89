#pragma once
// FrameRecord: the window's frame-time record (--frame-times), one line per rendered frame. Besides how
// long the frame's work took on the wall clock, each line says how much of that time the drawing thread
// was on a core (its own CPU clock) and why it was not (taken off by the scheduler, or waiting of its own
// accord), its page faults, the textures it made and the ticks that ran beside it, so that a long frame
// tells whether the game had that much to do or was kept waiting by the machine.
//
//     # seconds work_ms draw_ms present_ms raster_ms cpu_ms faults preempted blocked uploads upload_ms
//       turned scaled blended_kpx ticks tick_cpu_ms
//
// seconds: when the frame ended, from the window's opening (a second header line gives the opening on the
// steady clock); work_ms: the frame's span on the wall clock, draw + present (the column's name is older
// than the CPU column); draw_ms: reading the World into the renderer's commands (textures made included);
// present_ms: showing the frame, of which raster_ms is the software renderer's drawing of the commands
// into the window's pixels (the rest hands the pixels to the display); cpu_ms: the drawing thread's CPU
// time within the span, the frame's work, so that work_ms - cpu_ms is the time it waited; preempted and
// blocked: the times it was taken off its core, and the times it gave its core up (waiting for the
// display or a lock); uploads and upload_ms: the textures made and the time that took; turned, scaled and
// blended_kpx: the copies the software renderer turns and stretches, and the thousands of pixels it
// blends; ticks and tick_cpu_ms: the ticks the tick thread ran since the frame before, and its CPU time
// in that span.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

namespace platform {

class Renderer;

class FrameRecord {
public:
    using Clock = std::chrono::steady_clock;

    /// The frame's parts, in the order they happen.
    enum class Part { DRAWN, RASTERISED };

    /// Opens `path` (logs when it cannot); `opened`: the time the line's seconds count from.
    FrameRecord(const std::string& path, Clock::time_point opened);
    ~FrameRecord();
    FrameRecord(const FrameRecord&) = delete;
    FrameRecord& operator=(const FrameRecord&) = delete;

    bool IsOpen() const { return file != nullptr; }
    /// The thread whose CPU time the tick columns show (the tick thread); none until called.
    void WatchTicks(std::thread& ticks);
    /// On the drawing thread: the frame's work begins now.
    void Begin();
    /// A part of the frame is over.
    void Mark(Part part);
    /// The frame's work is over: writes its line, with what the renderer's last Draw drew (the textures
    /// it made of new pictures and the time that took, and the copies that cost the software renderer most).
    void End(const Renderer& renderer, int ticks);

private:
    /// The calling thread's counters.
    struct Usage {
        double cpuSeconds = 0;
        long faults = 0;
        long preempted = 0;
        long blocked = 0;
    };
    static Usage ThreadUsage();
    double TickCpuSeconds() const;

    std::FILE* file = nullptr;
    Clock::time_point opened;
    Clock::time_point begun, drawn, rasterised;
    Usage atBegin;
#ifdef __linux__
    bool watchingTicks = false;
    clockid_t tickClock{};
#endif
    double tickCpuAtLastFrame = 0;
};

}  // namespace platform
