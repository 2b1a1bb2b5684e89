#pragma once
// PackLibrary: the stage packs the game offers. It looks through the folders it is given (packs/ in the
// user's data folder, and --packs DIR), checks every pack there (each sub-folder and each .zip, in name
// order) and lists the playable ones; every report goes to the log, a broken pack's loudly, and is not
// listed. With a cache folder, a pack whose files have not changed since an earlier start is not checked
// again (its stored report is logged again), and a zip is unpacked only once (see PackCache). A pack's
// stage is built the first time it is asked for. The game reaches the library as a service of the World;
// whoever makes it keeps it alive while the World runs.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "packs/PackCache.h"
#include "packs/PackChecker.h"
#include "packs/PackReport.h"
#include "packs/StagePack.h"
#include "platform/files/WorkFolder.h"

namespace platform {
class Assets;
class Template;
}  // namespace platform

namespace quibblo {

class PackLibrary {
public:
    /// Loops are checked at mixRate (the mixer's). With a cacheFolder, checks are kept and zips unpacked in
    /// it; without one, zips are unpacked, and the copies of loops kept, in a folder of the library's own
    /// under the system's temporary folder, removed with the library. Either way, the folders that earlier
    /// runs left there go.
    explicit PackLibrary(int mixRate = 48000, const std::filesystem::path& cacheFolder = {});
    PackLibrary(const PackLibrary&) = delete;
    PackLibrary& operator=(const PackLibrary&) = delete;

    /// Checks every pack in `folder` and lists the playable ones after those listed already. A folder
    /// that is not there is skipped quietly when `optional` (the user's own packs/), else named in an
    /// error line.
    void AddFolder(const std::filesystem::path& folder, bool optional = false);
    /// Checks one pack and lists it when it is playable; its report goes to the log. True when listed.
    bool AddPack(const std::filesystem::path& path);
    /// Checks one pack without listing it (the pack author's tool), whatever was stored of it: its findings
    /// into report, and the pack when it has no error.
    std::optional<StagePack> Check(const std::filesystem::path& path, PackReport& report);

    std::size_t Count() const { return packs.size(); }
    /// The listed pack at index, in the order listed.
    const StagePack& Pack(std::size_t index) const { return *packs[index].pack; }
    /// The stage template of pack `index`, built into assets the first time; null after an error line.
    const platform::Template* StageTemplate(std::size_t index, platform::Assets& assets);

    /// Writes a report to the log: a line each, errors as errors, then its summary.
    static void LogReport(const std::string& label, const PackReport& report);

private:
    struct Listed {
        std::unique_ptr<StagePack> pack;
        const platform::Template* stage = nullptr;
    };
    /// The folders in the temporary folder that zips were unpacked in, without a cache.
    static constexpr const char* WORK_PREFIX = "quibblo-packs";
    std::unique_ptr<PackCache> cache;
    std::unique_ptr<platform::WorkFolder> work;  // without a cache
    int mixRate;
    PackChecker checker;
    std::vector<Listed> packs;
    int checked = 0, unchanged = 0;  // the packs of the folder being added
};

}  // namespace quibblo
