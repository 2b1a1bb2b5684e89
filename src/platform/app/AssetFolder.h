#pragma once
// AssetFolder: where the program looks for its assets when it is not told. A build folder, or a copy of
// one, keeps them beside the program; an installed game keeps them in its prefix's share folder
// (bin/game and share/game/), found from the program's own place, so a moved prefix still works.
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class AssetFolder {
public:
    /// The asset folder: `given` (--assets) when not empty, else `environment` (the game's variable's
    /// value) when set and not empty, else the first of Places that is a folder. When none is, the place
    /// beside the program, so that the errors that follow name the folder a build would have made.
    static std::filesystem::path Choose(const std::string& given, const char* environment,
                                        const std::filesystem::path& programFolder,
                                        const std::filesystem::path& installed);
    /// Where an unconfigured program looks, in order: "assets" beside it, then `installed` (relative to
    /// its folder, as "../share/game") when not empty.
    static std::vector<std::filesystem::path> Places(const std::filesystem::path& programFolder,
                                                     const std::filesystem::path& installed);
    /// The folder of the running program (through /proc on Linux, else from `argv0`).
    static std::filesystem::path ProgramFolder(const char* argv0);
};

}  // namespace platform
