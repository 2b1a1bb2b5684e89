/*
 * Choose takes a folder named on the command line or in the environment as it stands, without
 * looking at the disk. Only without one does it test the candidates that Places builds from the
 * program's folder, which callers can get from ProgramFolder.
 */
#include "platform/app/AssetFolder.h"

#include <system_error>

namespace platform {

std::filesystem::path AssetFolder::Choose(const std::string& given, const char* environment,
                                          const std::filesystem::path& programFolder,
                                          const std::filesystem::path& installed) {
    if (!given.empty())
        return given;
    if (environment && *environment)
        return environment;
    const std::vector<std::filesystem::path> places = Places(programFolder, installed);
    for (const auto& place : places) {
        std::error_code ec;
        if (std::filesystem::is_directory(place, ec))
            return place;
    }
    // Places puts the folder beside the program in unconditionally, so front() exists.
    return places.front();
}

std::vector<std::filesystem::path> AssetFolder::Places(const std::filesystem::path& programFolder,
                                                       const std::filesystem::path& installed) {
    std::vector<std::filesystem::path> places{programFolder / "assets"};
    // From "/opt/bin" and "../share/game" this makes "/opt/share/game"; the ".." is folded as
    // text, without touching the disk.
    if (!installed.empty())
        places.push_back((programFolder / installed).lexically_normal());
    return places;
}

std::filesystem::path AssetFolder::ProgramFolder(const char* argv0) {
    std::error_code ec;
    std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", ec);
    // Without a readable /proc, argv0 is resolved against the current folder.
    if (ec)
        program = std::filesystem::absolute(argv0, ec);
    return program.parent_path();
}

}  // namespace platform
