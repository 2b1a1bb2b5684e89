/*
 * Turns byte counts into a fraction and picks the downloads object for a World: the service set on
 * it, else one static object that all Worlds without one share.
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
    // Divided in double because float cannot hold large byte counts exactly; capped at 1 should
    // received pass total.
    return std::min(1.0f, static_cast<float>(static_cast<double>(received) / static_cast<double>(total)));
}

AssetDownloads& AssetDownloads::Of(World& world) {
#ifdef __EMSCRIPTEN__
    static WebAssetDownloads platformDownloads;
#else
    static InstalledAssets platformDownloads;
#endif
    AssetDownloads* service = world.GetService<AssetDownloads>();
    return service ? *service : platformDownloads;
}

}  // namespace platform
