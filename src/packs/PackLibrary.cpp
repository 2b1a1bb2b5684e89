/*
 * Turns folders of candidate packs into an ordered list of playable ones, whose stages are built
 * later on request. AddFolder hands its candidates to AddPack, which runs the shared checker, logs
 * the report and keeps a pack only if the checker returned one. StageTemplate builds from that
 * kept pack and caches the result beside it.
 */
#include "packs/PackLibrary.h"

#include <algorithm>

#include "packs/PackStageBuilder.h"
#include "platform/core/Log.h"

namespace quibblo {

namespace fs = std::filesystem;

// The header declares work before checker, so the folder's path is ready when checker takes it,
// and the folder object outlives both checker and packs.
PackLibrary::PackLibrary(int mixRate) : work("quibblo-packs"), checker(mixRate, work.Path()) {}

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
    // directory_iterator promises no order, so without the sort a pack's index could differ
    // between runs.
    std::sort(found.begin(), found.end());
    for (const fs::path& path : found)
        AddPack(path);
}

std::optional<StagePack> PackLibrary::Check(const fs::path& path, PackReport& report) {
    return checker.Check(path, report);
}

bool PackLibrary::AddPack(const fs::path& path) {
    PackReport report;
    std::optional<StagePack> pack = checker.Check(path, report);
    LogReport(path.filename().string(), report);
    if (!pack)
        return false;
    // The pack sits behind a unique_ptr, so references handed out by Pack() stay valid when the
    // vector grows.
    packs.push_back({std::make_unique<StagePack>(std::move(*pack)), nullptr});
    return true;
}

const platform::Template* PackLibrary::StageTemplate(std::size_t index, platform::Assets& assets) {
    if (index >= packs.size()) {
        platform::Log::Error("Stage packs => there is no pack {0} ({1} listed)", index + 1, packs.size());
        return nullptr;
    }
    Listed& listed = packs[index];
    // Only a non-null stage counts as built: after a null result the next call tries again.
    if (!listed.stage)
        listed.stage = PackStageBuilder(assets, std::to_string(index + 1)).Build(*listed.pack);
    return listed.stage;
}

}  // namespace quibblo
