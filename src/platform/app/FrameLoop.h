#pragma once
// A browser page's frames. A page that loops itself never lets the browser draw, deliver input or play:
// the browser calls one frame per display refresh instead, and the frame runs the ticks its clock asks for
// and draws once. (On the desktop the window loop owns its threads and does not use this.)
#include <functional>

namespace platform {

class FrameLoop {
public:
    /// Calls `frame` each display refresh until it returns false, then `finish()` (its value is the program's
    /// exit status). The call returns to the browser at once and never to the caller: the caller's locals
    /// stay where they are, for the frames to use.
    static int Run(std::function<bool()> frame, std::function<int()> finish);
    /// As Run, and `input` is called as soon as the page has taken a release or a key between two frames
    /// (the frame still comes at the next refresh).
    static int Run(std::function<bool()> frame, std::function<int()> finish, std::function<void()> input);
    /// True once after the page has been shown again (the player came back to its tab): while it was
    /// hidden the browser called no frame, though the page's sound played on.
    static bool TakeShownAgain();
};

}  // namespace platform
