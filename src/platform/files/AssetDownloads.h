#pragma once
// AssetDownloads: whether a group of asset files (what draws a stage, or one performer's clips) is on this
// device, and getting it when it is not. A desktop ships every file with the game (InstalledAssets: always
// there); the browser page downloads a group when the game first asks for it (WebAssetDownloads). A group is
// there only once every one of its files is complete: nothing half downloaded is ever loaded.
//
// The game asks once a tick while it waits; the answer never blocks.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class World;

enum class DownloadState {
    NOT_STARTED,  // not on the device and not asked for
    DOWNLOADING,  // under way: received of total bytes
    READY,        // every file of the group is in place
    FAILED,       // stopped (the network, the server, a damaged file): Fetch tries again
};

/// Where one group's download stands.
struct DownloadProgress {
    DownloadState state = DownloadState::NOT_STARTED;
    std::uint64_t received = 0;
    /// Zero while the size is not known yet.
    std::uint64_t total = 0;

    /// The part received, from 0 to 1 (1 once ready, 0 while the size is unknown).
    float Fraction() const;
};

class AssetDownloads {
public:
    virtual ~AssetDownloads() = default;

    /// Where group's download stands.
    virtual DownloadProgress Progress(const std::string& group) const = 0;
    /// Starts group's download, or starts it again after a failure; nothing while it is under way or once
    /// it is there.
    virtual void Fetch(const std::string& group) = 0;

    /// True when group's files are all there.
    bool IsReady(const std::string& group) const { return Progress(group).state == DownloadState::READY; }
    /// Where several groups stand together: READY once all are, FAILED when one has failed, else
    /// DOWNLOADING (NOT_STARTED while none is asked for) with their bytes summed; the total stays zero
    /// until every size is known.
    DownloadProgress ProgressOfAll(const std::vector<std::string>& groups) const;

    /// The World's service, or this platform's own when the World has none (the desktop's: always there).
    static AssetDownloads& Of(World& world);
};

}  // namespace platform
