#pragma once
// HeadlessLoop: the back end without a window or a sound card. Ticks run back to back with no wall clock,
// on an off-screen surface that the software renderer draws for screenshots, while the sound is rendered
// in step with the ticks; so the same script and seed give the same run, to the sample, every time.
#include "platform/app/AppRun.h"

namespace platform {

class HeadlessLoop {
public:
    explicit HeadlessLoop(AppRun& run) : run(run) {}
    /// Runs the game to its end; returns the exit status.
    int Run();

private:
    AppRun& run;
};

}  // namespace platform
