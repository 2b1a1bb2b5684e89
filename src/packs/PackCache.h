#pragma once
// PackCache: what the game keeps about its stage packs from one start to the next, in the user's cache
// folder, so that a start does again only what has changed:
//   zips/<digest>/        a zip pack unpacked, once, under the SHA-256 digest of the zip's bytes;
//   checks/<id>.json      a pack's last check (its report, and the pack when it is playable), under the
//                         sizes, times and names of its files (and of its unpacked zip and its copies)
//                         and the checker's version; <id> names the pack's own path;
//   checks/<id>-<random>/ the copies of its loops that it plays (fitted, or in the mixer's layout).
// A stored check is taken only when all of that is as it was, its paths lead where a check's do, and its
// pack.json still reads; anything else is checked again. Unpacking and checking happen in locked work
// folders of their own, so that a start removes what a killed one left half-made, and never what a
// running copy is making.
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "packs/PackReport.h"
#include "packs/StagePack.h"
#include "platform/files/WorkFolder.h"
#include "platform/files/ZipArchive.h"

namespace quibblo {

class PackCache {
public:
    /// The version of what the checker finds: a check stored by another version is made again.
    static constexpr int CHECKER_VERSION = 2;
    /// A pack of more files than this is checked every time, rather than listed file by file.
    static constexpr std::size_t MAX_LISTED_FILES = 4096;

    /// Everything lives below `folder` (made when first needed); a start's leftovers there go at once.
    explicit PackCache(std::filesystem::path folder);

    struct Stored {
        PackReport report;
        std::optional<StagePack> pack;  // when the report has no error
    };
    /// The check of the pack at `path` stored by an earlier start, when nothing of it has changed since.
    std::optional<Stored> Find(const std::filesystem::path& path, int mixRate);

    /// A fresh folder for the check of one pack to write its copies in; empty when none can be made.
    /// Keep makes it the pack's for good.
    std::filesystem::path BeginCheck();
    /// Keeps the check of `path` that wrote into the folder BeginCheck gave: the copies move to the pack's
    /// own folder (`pack`'s paths with them), and what its earlier check kept goes.
    void Keep(const std::filesystem::path& path, int mixRate, const PackReport& report,
              std::optional<StagePack>& pack);

    /// The folder the zip at `zip` (opened as `archive`) is unpacked in, unpacking it there when no
    /// earlier start did. False with `error`.
    bool Unpack(const std::filesystem::path& zip, platform::ZipArchive& archive,
                std::filesystem::path& folder, std::string& error);

private:
    /// "checks/<id>": the pack's record, without ".json", and the start of its copies' folders' names.
    std::filesystem::path RecordOf(const std::filesystem::path& path) const;

    std::filesystem::path root;
    std::unique_ptr<platform::WorkFolder> checking;           // the check under way
    std::vector<std::unique_ptr<platform::WorkFolder>> kept;  // copies that could not be kept for good
    std::map<std::string, std::filesystem::path> unpacked;    // a zip's full path: its folder, this start
    std::set<std::string> inUse;  // the unpacked zips and copies this start's packs play from
};

}  // namespace quibblo
