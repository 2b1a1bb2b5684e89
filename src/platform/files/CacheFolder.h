#pragma once
// CacheFolder: where the program keeps what it can always make again (a stage pack unpacked, the result
// of its check), so that the next start need not make it again. It is the user's cache folder, as each
// system names it: $XDG_CACHE_HOME, else ~/.cache, on Linux and the other Unix systems;
// ~/Library/Caches on macOS; the local application data on Windows. The browser has none.
#include <filesystem>
#include <string>

namespace platform {

class CacheFolder {
public:
    /// "<the user's cache folder>/<organisation>/<application>" (not made here); empty when the system
    /// gives none.
    static std::filesystem::path Default(const std::string& organisation, const std::string& application);
};

}  // namespace platform
