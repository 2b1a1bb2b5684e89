#pragma once
// Who drives a window's frames. On the desktop the program loops; in a browser page the browser does,
// calling one frame per display refresh, since a page that loops itself never lets the browser draw,
// deliver input or play. Either way the frame runs the ticks its clock asks for and draws once.
#include <functional>

namespace platform {

class FrameLoop {
public:
    /// Calls `frame` until it returns false, then returns `finish()`. In a browser page the call returns
    /// to the browser at once and never to the caller: the caller's locals stay where they are, for the
    /// frames to use, and `finish` runs after the last frame (its value is the program's exit status).
    static int Run(std::function<bool()> frame, std::function<int()> finish);
};

}  // namespace platform
