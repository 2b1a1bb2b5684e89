/*
 * Computes how far downloads have come and picks the object that reports them. ProgressOfAll folds
 * the answers of the virtual Progress into one record, which Fraction can then turn into a single
 * bar's value.
 */
#include "platform/files/AssetDownloads.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/files/InstalledAssets.h"
#include "platform/web/WebAssetDownloads.h"

namespace platform {

float DownloadProgress::Fraction() const {
    if (state == DownloadState::READY)
        return 1.0f;
    if (total == 0)
        return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(received) / static_cast<double>(total)));
}

DownloadProgress AssetDownloads::ProgressOfAll(const std::vector<std::string>& groups) const {
    // Starts at READY, so an empty list counts as ready.
    DownloadProgress all{DownloadState::READY, 0, 0};
    bool sizesKnown = true;
    bool anyAskedFor = false;
    for (const std::string& group : groups) {
        const DownloadProgress one = Progress(group);
        // A ready group of unknown size adds no bytes, as its zero total could not balance them.
        all.received += one.state == DownloadState::READY && one.total == 0 ? 0 : one.received;
        all.total += one.total;
        sizesKnown = sizesKnown && (one.total != 0 || one.state == DownloadState::READY);
        anyAskedFor = anyAskedFor || one.state != DownloadState::NOT_STARTED;
        if (one.state == DownloadState::FAILED)
            all.state = DownloadState::FAILED;
        else if (one.state != DownloadState::READY && all.state != DownloadState::FAILED)
            all.state = DownloadState::DOWNLOADING;
    }
    // READY counts as asked for: one ready group beside one NOT_STARTED gives DOWNLOADING.
    if (all.state == DownloadState::DOWNLOADING && !anyAskedFor)
        all.state = DownloadState::NOT_STARTED;
    // A partial total would make Fraction read too high.
    if (!sizesKnown)
        all.total = 0;
    return all;
}

AssetDownloads& AssetDownloads::Of(World& world) {
#ifdef __EMSCRIPTEN__
    static WebAssetDownloads platformDownloads;
#else
    static InstalledAssets platformDownloads;
#endif
    // Worlds without a service share the one static object.
    AssetDownloads* service = world.GetService<AssetDownloads>();
    return service ? *service : platformDownloads;
}

}  // namespace platform
