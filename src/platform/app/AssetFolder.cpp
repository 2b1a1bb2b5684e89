#include "platform/app/AssetFolder.h"

#include <system_error>

// The share folder relative to bin, from the install layout the build was configured with; a compile
// that does not say (the fuzzers compile the engine's sources on their own) takes the standard one.
#ifndef QUIBBLO_SHARE_FROM_BIN
#define QUIBBLO_SHARE_FROM_BIN "../share/quibblo"
#endif

namespace platform {

std::filesystem::path AssetFolder::Choose(const std::string& given, const char* environment,
                                          const std::filesystem::path& programFolder) {
    if (!given.empty())
        return given;
    if (environment && *environment)
        return environment;
    const std::vector<std::filesystem::path> places = InstalledPlaces(programFolder);
    for (const auto& place : places) {
        std::error_code ec;
        if (std::filesystem::is_directory(place, ec))
            return place;
    }
    return places.front();
}

std::vector<std::filesystem::path> AssetFolder::InstalledPlaces(const std::filesystem::path& programFolder) {
    return {programFolder / "assets", (programFolder / QUIBBLO_SHARE_FROM_BIN).lexically_normal()};
}

std::filesystem::path AssetFolder::ProgramFolder(const char* argv0) {
    std::error_code ec;
    std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec)
        program = std::filesystem::absolute(argv0, ec);
    return program.parent_path();
}

}  // namespace platform
