#include "platform/services/WebShare.h"

// Only the browser build has a page to share from; the desktop has DesktopShare.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/threading.h>

#include "platform/core/Log.h"

namespace platform {

namespace {

// What the page's share answers (web/services.js).
enum PageShare { PAGE_FAILED = 0, PAGE_SHEET = 1, PAGE_COPIED = 2 };

}  // namespace

ShareResult WebShare::ShareText(const std::string& text) {
    // On the page's main thread, where the player's tap still allows a share sheet or a copy.
    const int answer = MAIN_THREAD_EM_ASM_INT(
        {
            const services = Module["quibbloServices"];
            return services ? services.share(UTF8ToString($0)) : 0;
        },
        text.c_str());
    switch (answer) {
        case PAGE_SHEET:
            Log::Info("Share => handed to the browser's share sheet");
            return ShareResult::SHARED;
        case PAGE_COPIED:
            Log::Info("Share => copied to the clipboard");
            return ShareResult::COPIED;
        default:
            Log::Error("Share => the browser has no share sheet and did not copy to the clipboard");
            return ShareResult::FAILED;
    }
}

}  // namespace platform

#endif
