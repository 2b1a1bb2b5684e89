/*
 * Answers READY for any group, so Fraction gives 1 although both byte counts are zero.
 */
#include "platform/files/InstalledAssets.h"

namespace platform {

DownloadProgress InstalledAssets::Progress(const std::string&) const {
    return {DownloadState::READY, 0, 0};
}

void InstalledAssets::Fetch(const std::string&) {}

}  // namespace platform
