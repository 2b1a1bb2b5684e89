#pragma once
// InstalledAssets: the desktop's downloads, where every asset ships with the game: each group is always
// there and fetching it does nothing.
#include "platform/files/AssetDownloads.h"

namespace platform {

class InstalledAssets : public AssetDownloads {
public:
    DownloadProgress Progress(const std::string& group) const override;
    void Fetch(const std::string& group) override;
};

}  // namespace platform
