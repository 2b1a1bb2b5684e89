#include "platform/web/WebAssetDownloads.h"

// Only the browser build has a page to download into; the desktop's assets are installed.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace platform {

// The page's script runs on the browser's main thread: a call from another thread waits for it there.
// Its states are DownloadState's values, in order.
DownloadProgress WebAssetDownloads::Progress(const std::string& group) const {
    double received = 0;
    double total = 0;
    const int state = MAIN_THREAD_EM_ASM_INT(
        {
            var downloads = Module['quibbloDownloads'];
            if (!downloads)
                return 3;
            var progress = downloads.progress(UTF8ToString($0));
            HEAPF64[$1 >> 3] = progress.received;
            HEAPF64[$2 >> 3] = progress.total;
            return progress.state;
        },
        group.c_str(), &received, &total);
    DownloadProgress progress;
    progress.state = state >= 0 && state <= static_cast<int>(DownloadState::FAILED)
                         ? static_cast<DownloadState>(state)
                         : DownloadState::FAILED;
    progress.received = static_cast<std::uint64_t>(received);
    progress.total = static_cast<std::uint64_t>(total);
    return progress;
}

void WebAssetDownloads::Fetch(const std::string& group) {
    MAIN_THREAD_EM_ASM(
        {
            var downloads = Module['quibbloDownloads'];
            if (downloads)
                downloads.fetch(UTF8ToString($0));
        },
        group.c_str());
}

}  // namespace platform

#endif
