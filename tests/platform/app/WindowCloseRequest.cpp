/*
 * Each call opens its own short-lived connection to the X server, so no state outlasts it.
 */
#include "platform/app/WindowCloseRequest.h"

#include <X11/Xlib.h>

namespace platform::test {

bool SendWindowCloseRequest(int display, unsigned long windowId) {
    ::Display* x = XOpenDisplay((":" + std::to_string(display)).c_str());
    if (!x)
        return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = windowId;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers to the client that created the window; a
    // nonzero result means only that the event was encoded.
    const bool sent = XSendEvent(x, windowId, False, NoEventMask, &e) != 0;
    XFlush(x);
    XCloseDisplay(x);
    return sent;
}

}  // namespace platform::test
