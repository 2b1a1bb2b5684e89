#pragma once
// WebAssetDownloads: the browser page's downloads (web/downloads.js). The page preloads only what the
// first screen shows; each other group (what draws a stage, or one performer's clips) is one file on the
// server, fetched with its progress when the game first asks, checked whole (its size and digest), and only
// then written into the page's file system under the asset folder, in one go. The page answers from its own
// state, so asking costs no download.
#include "platform/files/AssetDownloads.h"

namespace platform {

class WebAssetDownloads : public AssetDownloads {
public:
    DownloadProgress Progress(const std::string& group) const override;
    void Fetch(const std::string& group) override;
};

}  // namespace platform
