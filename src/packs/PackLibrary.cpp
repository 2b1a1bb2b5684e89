/*
 * Turns folders and zips on disk into a list of stage packs that can be played. AddFolder hands a
 * folder's entries to AddPack, which takes a stored result from the cache or runs the checker,
 * logs the report and lists the pack if there is one. Either a cache or a work folder exists, not
 * both, and the checker is given whichever it is. StageTemplate builds a listed pack's stage on
 * demand and keeps the pointer in the list entry.
 */
#include "packs/PackLibrary.h"

#include <algorithm>

#include "packs/PackStageBuilder.h"
#include "platform/core/Log.h"

namespace quibblo {

namespace fs = std::filesystem;

namespace {

// Made before the checker that is handed them: the leftovers of earlier runs go first.
std::unique_ptr<platform::WorkFolder> WorkWithout(const std::unique_ptr<PackCache>& cache,
                                                  const char* prefix) {
    if (const int removed = platform::WorkFolder::RemoveLeftovers(prefix))
        platform::Log::Info("Stage packs => removed {0} unpacked zip folder(s) that earlier runs left",
                            removed);
    return cache ? nullptr : std::make_unique<platform::WorkFolder>(prefix);
}

}  // namespace

// Members are initialised in the order the class declares them: cache must stay declared before
// work, which looks at it, and both before checker, which takes a path and a pointer from them.
PackLibrary::PackLibrary(int mixRate, const fs::path& cacheFolder)
    : cache(cacheFolder.empty() ? nullptr : std::make_unique<PackCache>(cacheFolder / "packs")),
      work(WorkWithout(cache, WORK_PREFIX)),
      mixRate(mixRate),
      checker(mixRate, work ? work->Path() : fs::path(), cache.get()) {}

void PackLibrary::LogReport(const std::string& label, const PackReport& report) {
    for (const PackReport::Line& line : report.Lines()) {
        const std::string text = "Stage packs => " + label + ": " + line.text;
        if (line.error)
            platform::Log::Error(text);
        else
            platform::Log::Warning(text);
    }
    const std::string summary = "Stage packs => " + label + ": " + report.Summary();
    if (report.Playable())
        platform::Log::Info(summary);
    else
        platform::Log::Error(summary);
}

void PackLibrary::AddFolder(const fs::path& folder, bool optional) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        if (!optional)
            platform::Log::Error("Stage packs => " + folder.string() +
                                 " is not a folder: no packs read from it");
        return;
    }
    std::vector<fs::path> found;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (!name.empty() && name.front() != '.')
            found.push_back(e.path());
    }
    // A directory is walked in no set order; sorting keeps a pack's index, and so its stage's key,
    // the same from run to run.
    std::sort(found.begin(), found.end());
    for (const fs::path& path : found)
        AddPack(path);
    if (cache && !found.empty())
        platform::Log::Info(
            "Stage packs => {0}: {1} pack(s), {2} checked, {3} unchanged since their last check",
            folder.string(), found.size(), checked, unchanged);
    checked = unchanged = 0;
}

std::optional<StagePack> PackLibrary::Check(const fs::path& path, PackReport& report) {
    if (!cache)
        return checker.Check(path, report);
    std::optional<StagePack> pack = checker.Check(path, report, cache->BeginCheck());
    // Failed checks are handed over too, with pack empty.
    cache->Keep(path, mixRate, report, pack);
    return pack;
}

bool PackLibrary::AddPack(const fs::path& path) {
    PackReport report;
    std::optional<StagePack> pack;
    std::optional<PackCache::Stored> stored = cache ? cache->Find(path, mixRate) : std::nullopt;
    if (stored) {
        platform::Log::Info("Stage packs => " + path.filename().string() +
                            ": unchanged since its last check, not checked again");
        report = std::move(stored->report);
        pack = std::move(stored->pack);
        ++unchanged;
    } else {
        pack = Check(path, report);
        ++checked;
    }
    LogReport(path.filename().string(), report);
    if (!pack)
        return false;
    // Held by pointer, so a reference from Pack() stays good when the list grows.
    packs.push_back({std::make_unique<StagePack>(std::move(*pack)), nullptr});
    return true;
}

const platform::Template* PackLibrary::StageTemplate(std::size_t index, platform::Assets& assets) {
    if (index >= packs.size()) {
        platform::Log::Error("Stage packs => there is no pack {0} ({1} listed)", index + 1, packs.size());
        return nullptr;
    }
    // Index 0 gives key "1". A failed build leaves stage null and is tried again at the next call;
    // after a good one assets is not looked at, so calls must pass the same one.
    Listed& listed = packs[index];
    if (!listed.stage)
        listed.stage = PackStageBuilder(assets, std::to_string(index + 1)).Build(*listed.pack);
    return listed.stage;
}

}  // namespace quibblo
