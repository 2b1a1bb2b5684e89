#include "platform/services/WebUrlOpener.h"

// Only the browser build has a page to open tabs from; the desktop has DesktopUrlOpener.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/threading.h>

#include "platform/core/Log.h"
#include "platform/services/DesktopUrlOpener.h"

namespace platform {

void WebUrlOpener::HandOver(const std::string& url) {
    const std::string address = DesktopUrlOpener::ToDesktopAddress(url);
    // On the page's main thread, where the player's tap still allows a new tab.
    const int handed = MAIN_THREAD_EM_ASM_INT(
        {
            const services = Module["quibbloServices"];
            if (!services)
                return 0;
            services.openUrl(UTF8ToString($0));
            return 1;
        },
        address.c_str());
    if (!handed)
        Log::Error("Could not open the URL {0}: the page has no link opener", address);
}

}  // namespace platform

#endif
