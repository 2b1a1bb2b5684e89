#pragma once
// WindowLoop: the back end a player meets, a window with real sound. The loop wakes at the tick rate: it
// reads the input before every tick and runs each tick when its time has come on the sound card's clock
// (the wall clock when there is no sound card), so that a tick runs close to its own time and a drop is
// heard within the lead the sound engine keeps; it draws a frame when the display wants one (its refresh
// rate, without waiting for its vertical blank, which would hold the ticks back), and sleeps in between.
// A stall is caught up with at most maxTicksPerFrame ticks at a time, input read between them.
#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/app/AppRun.h"

namespace platform {

class GameWindow;
class Renderer;

class WindowLoop {
public:
    explicit WindowLoop(AppRun& run);
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    /// Opens the window, runs the game until the player quits; returns the exit status.
    int Run();

private:
    using Clock = std::chrono::steady_clock;

    bool Open();
    void Loop();
    /// Feeds the window's events to the game; false once the player asked to quit.
    bool HandleEvents();
    /// The ticks the clock asks for now (at most maxTicksPerFrame).
    int TicksDue();
    /// Seconds until the next tick is due, by the same clock.
    double SecondsToNextTick() const;
    void DrawFrame(Clock::time_point workStart);
    void ReportClock();

    AppRun& run;
    std::unique_ptr<GameWindow> window;
    std::unique_ptr<Renderer> renderer;
    std::FILE* frameTimes = nullptr;
    Clock::time_point started;
    Clock::time_point lastWall;
    Clock::time_point nextFrame;
    Clock::duration frameInterval{};
    double steadyLag = 0;
    bool wholeFrameSaid =
        false;  // the largest lag of the game clock behind the device's after the first second
};

}  // namespace platform
