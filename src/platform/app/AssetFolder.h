#pragma once
// AssetFolder: where the program looks for its assets when it is not told. A build folder, or a copy of
// one, keeps them beside the program; an installed program keeps them in its prefix's share folder
// (bin/quibblo and share/quibblo/), found from the program's own place, so a moved prefix still works.
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class AssetFolder {
public:
    /// The asset folder: `given` (--assets) when not empty, else `environment` ($QUIBBLO_ASSETS) when set
    /// and not empty, else the first of InstalledPlaces that is a folder. When none is, the place beside
    /// the program, so that the errors that follow name the folder a build would have made.
    static std::filesystem::path Choose(const std::string& given, const char* environment,
                                        const std::filesystem::path& programFolder);
    /// Where an unconfigured program looks, in order: `assets` beside it, then its prefix's share folder.
    static std::vector<std::filesystem::path> InstalledPlaces(const std::filesystem::path& programFolder);
    /// The folder of the running program (through /proc on Linux, else from `argv0`).
    static std::filesystem::path ProgramFolder(const char* argv0);
};

}  // namespace platform
