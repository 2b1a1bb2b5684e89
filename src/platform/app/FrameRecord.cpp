/*
 * Measures a frame by reading clocks and thread counters around it and writing the differences as
 * one line. The drawing thread calls Begin, Mark for each part in order, then End; ThreadUsage
 * reads the calling thread's counters, so Begin and End must share a thread. The tick thread is
 * measured apart, from one End to the next. If the file did not open, these calls return at once
 * and the caller need not ask.
 */
#include "platform/app/FrameRecord.h"

#ifdef __linux__
#include <pthread.h>
#include <sys/resource.h>
#endif

#include "platform/core/Log.h"
#include "platform/render/Renderer.h"

namespace platform {

namespace {
double Milliseconds(FrameRecord::Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

#ifdef __linux__
// A clock that cannot be read counts as 0; 1 s and 500000000 ns give 1.5.
double CpuSeconds(clockid_t clock) {
    timespec t{};
    if (clock_gettime(clock, &t) != 0)
        return 0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
#endif
}  // namespace

FrameRecord::FrameRecord(const std::string& path, Clock::time_point opened_) : opened(opened_) {
    file = std::fopen(path.c_str(), "w");
    if (!file) {
        Log::Error("Cannot write the frame times to " + path);
        return;
    }
    std::fputs(
        "# seconds work_ms draw_ms present_ms raster_ms cpu_ms faults preempted blocked uploads upload_ms "
        "turned scaled blended_kpx ticks tick_cpu_ms\n",
        file);
    // So that a line's time can be set beside other programs' times of the same clock (a pointer's drop).
    std::fprintf(file, "# opened at %.6f s of the steady clock\n",
                 std::chrono::duration<double>(opened.time_since_epoch()).count());
}

FrameRecord::~FrameRecord() {
    if (file)
        std::fclose(file);
}

void FrameRecord::WatchTicks(std::thread& ticks) {
#ifdef __linux__
    // This clock can be read from another thread, which lets End run on the drawing thread.
    // `ticks` must hold a started thread that is not yet joined.
    watchingTicks = pthread_getcpuclockid(ticks.native_handle(), &tickClock) == 0;
    // The starting point keeps CPU time spent before this call out of the first line.
    tickCpuAtLastFrame = TickCpuSeconds();
#else
    (void)ticks;
#endif
}

double FrameRecord::TickCpuSeconds() const {
#ifdef __linux__
    if (watchingTicks)
        return CpuSeconds(tickClock);
#endif
    // Without a watched thread the tick_cpu_ms column shows 0.
    return 0;
}

FrameRecord::Usage FrameRecord::ThreadUsage() {
    Usage u;
#ifdef __linux__
    u.cpuSeconds = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    rusage r{};
    if (getrusage(RUSAGE_THREAD, &r) == 0) {
        u.faults = r.ru_minflt + r.ru_majflt;
        // Involuntary switches are counted as preempted, voluntary ones as blocked.
        u.preempted = r.ru_nivcsw;
        u.blocked = r.ru_nvcsw;
    }
#endif
    return u;
}

void FrameRecord::Begin() {
    if (!file)
        return;
    // The counters are read before the clock here and after it in End, so their span encloses the
    // wall-clock one.
    atBegin = ThreadUsage();
    // Resetting the marks too keeps the previous frame's times out of this one.
    begun = drawn = rasterised = Clock::now();
}

void FrameRecord::Mark(Part part) {
    if (!file)
        return;
    (part == Part::DRAWN ? drawn : rasterised) = Clock::now();
}

void FrameRecord::End(const Renderer& renderer, int ticks) {
    if (!file)
        return;
    const Renderer::FrameStats& drew = renderer.LastFrame();
    const Clock::time_point end = Clock::now();
    const Usage atEnd = ThreadUsage();
    const double tickCpu = TickCpuSeconds();
    // With begun at 0, drawn at 3, rasterised at 9 and end at 16 ms, the line shows work 16, draw
    // 3, present 13 and raster 6.
    std::fprintf(file, "%.4f %.3f %.3f %.3f %.3f %.3f %ld %ld %ld %d %.3f %d %d %ld %d %.3f\n",
                 std::chrono::duration<double>(end - opened).count(), Milliseconds(end - begun),
                 Milliseconds(drawn - begun), Milliseconds(end - drawn), Milliseconds(rasterised - drawn),
                 (atEnd.cpuSeconds - atBegin.cpuSeconds) * 1000, atEnd.faults - atBegin.faults,
                 atEnd.preempted - atBegin.preempted, atEnd.blocked - atBegin.blocked, drew.uploads,
                 drew.uploadSeconds * 1000, drew.turned, drew.scaled, drew.blendedPixels / 1000, ticks,
                 (tickCpu - tickCpuAtLastFrame) * 1000);
    tickCpuAtLastFrame = tickCpu;
}

}  // namespace platform
