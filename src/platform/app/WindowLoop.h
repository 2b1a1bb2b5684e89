#pragma once
// WindowLoop: the back end a player meets, a window with real sound, on two threads. The tick thread wakes
// at the tick rate, and at once on a release of the player's (what it starts waits for no tick's time), and
// runs each tick when its time has come on the sound card's clock (the wall clock
// when there is no sound card), so that a tick runs close to its own time and a drop is heard within the
// lead the sound engine keeps. The main thread reads the window's input as it comes and draws a frame when
// the display wants one. They share the World under one lock: a tick holds it, and so does the drawing while
// it reads the World into the renderer's commands; the presenting of the frame, where the pixels are drawn
// and which takes most of a frame's time, runs without it, beside the ticks. A stall is caught up with at
// most maxTicksPerFrame ticks at a time. In a browser page there is one thread and the browser owns the
// loop: each frame it calls (FrameLoop) reads the input, runs the ticks due and draws.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/app/AppRun.h"

namespace platform {

class FrameRecord;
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
    /// The main thread: input and frames, until the player or the game ends the run.
    void DrawLoop();
    /// A browser page's frame: input, the ticks due, one drawing; false once the run is over.
    bool Frame();
    /// A page's input between two frames (a release, a key): the game takes it now, with the ticks due.
    void Input();
    /// A page shown again: the ticks it missed while hidden are skipped, not caught up with.
    void SkipMissedTicks();
    /// After the last frame: the clock's report and the run's end; the program's exit status.
    int Finish();
    /// The tick thread.
    void TickLoop();
    /// Feeds the window's events to the game (the World held); false once the player asked to quit.
    bool HandleEvents();
    /// The ticks the clock asks for now (at most maxTicksPerFrame).
    int TicksDue();
    /// Seconds until the next tick is due, by the same clock.
    double SecondsToNextTick() const;
    /// Draws a frame; `worldHeld` is released before the frame is presented.
    void DrawFrame(std::unique_lock<std::mutex>& worldHeld);
    void ReportClock();

    AppRun& run;
    std::unique_ptr<GameWindow> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<FrameRecord> frameTimes;
    int ticksSinceFrame = 0;  // guarded by worldLock
    Clock::time_point started;
    Clock::time_point lastWall;  // the tick thread's
    Clock::time_point nextFrame;
    Clock::duration frameInterval{};
    double steadyLag = 0;  // the largest lag of the game clock behind the device's after the first second
    bool wholeFrameSaid = false;

    std::mutex worldLock;                // the World, the run and the renderer's reading of them
    std::condition_variable screenshot;  // a tick waits on it for its screenshot to be taken
    std::condition_variable tickWake;    // the tick thread sleeps on it: a release wakes it at once
    bool tickWoken = false;              // guarded by worldLock
    std::atomic<bool> ended{false};      // the run is over: by the player (main thread) or the game (ticks)
    std::thread ticks;
};

}  // namespace platform
