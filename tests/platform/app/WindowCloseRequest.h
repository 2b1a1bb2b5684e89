#pragma once
// WindowCloseRequest: what a window manager sends when the player presses a window's close button (the
// WM_DELETE_WINDOW message), sent to a window on an X display, so that a test can press it on an X server
// that has no window manager. Xlib's names stay in the .cpp.
#include <string>

namespace platform::test {

/// Sends the close request to the X window `windowId` on display `:display`; false when it cannot.
bool SendWindowCloseRequest(int display, unsigned long windowId);

}  // namespace platform::test
