#pragma once
// WindowLoop: the back end a player meets, a window with real sound. Each pass of the loop reads the
// window's input, runs the ticks that bring the game clock up to the sound card's (the wall clock when
// there is no sound card), and draws one frame.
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
    bool Open();
    void Loop();
    /// Feeds the window's events to the game; false once the player asked to quit.
    bool HandleEvents();
    /// The ticks due now: those that bring the game clock up to the device's, or the wall clock's.
    int TicksDue(double wallSeconds);
    void DrawFrame();
    void ReportClock();

    AppRun& run;
    std::unique_ptr<GameWindow> window;
    std::unique_ptr<Renderer> renderer;
    double audioStart = -1;   // the device clock at the first pass of the loop
    double steadyDrift = -1;  // the largest gap between the game and device clocks after the first second
};

}  // namespace platform
