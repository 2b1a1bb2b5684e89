#include "platform/app/FrameLoop.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <utility>

namespace platform {

namespace {

struct BrowserLoop {
    std::function<bool()> frame;
    std::function<int()> finish;
    std::function<void()> input;
};

// The page's one loop, from Run until after its last frame.
std::unique_ptr<BrowserLoop> gLoop;
bool gShownAgain = false;

EM_BOOL VisibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (!e->hidden)
        gShownAgain = true;
    return EM_FALSE;
}

void BrowserFrame() {
    if (gLoop->frame())
        return;
    emscripten_cancel_main_loop();
    const int status = gLoop->finish();
    gLoop.reset();
    emscripten_force_exit(status);
}

}  // namespace

int FrameLoop::Run(std::function<bool()> frame, std::function<int()> finish) {
    return Run(std::move(frame), std::move(finish), {});
}

int FrameLoop::Run(std::function<bool()> frame, std::function<int()> finish, std::function<void()> input) {
    gLoop = std::make_unique<BrowserLoop>(BrowserLoop{std::move(frame), std::move(finish), std::move(input)});
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &VisibilityChanged);
    // After the page's own handlers (SDL's, on the canvas and the document) have queued the event: a
    // listener of the window's, in the bubbling phase. A touch's release is its touchend (SDL takes the
    // finger there), a mouse's its mouseup.
    EM_ASM({
        const now = function() {
            Module["_quibblo_input"]();
        };
        window.addEventListener("touchend", now);
        window.addEventListener("mouseup", now);
        window.addEventListener("keydown", now);
    });
    // 0 frames a second: the display's refresh (requestAnimationFrame). The caller's stack is kept: the
    // call ends by unwinding to the browser, without running the destructors of the caller's locals.
    emscripten_set_main_loop(&BrowserFrame, 0, true);
    return 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void quibblo_input() {
    if (gLoop && gLoop->input)
        gLoop->input();
}

bool FrameLoop::TakeShownAgain() {
    const bool shown = gShownAgain;
    gShownAgain = false;
    return shown;
}

}  // namespace platform

#endif
