/*
 * Finds the player's folders and tells whether the data folder may be written. Music takes the
 * first existing directory from the environment, user-dirs.dirs and the home folder, and falls
 * back to the current folder. DataOf and MayWrite read the World's service and also answer when
 * there is none.
 */
#include "platform/services/UserFolders.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/core/World.h"
#include "platform/files/FolderLock.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The XDG_MUSIC_DIR line of user-dirs.dirs: XDG_MUSIC_DIR="$HOME/Music" (only $HOME is expanded, as the
// file's own format says).
fs::path FromUserDirs(const std::string& home) {
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty())
        config = home + "/.config";
    if (config.empty())
        return {};
    std::ifstream in(fs::path(config) / "user-dirs.dirs");
    const std::string key = "XDG_MUSIC_DIR=\"";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) != 0 || line.back() != '"')
            continue;
        // Drops the key and the closing quote: with a 15-character key, a 27-character line leaves
        // the 11 characters of $HOME/Music.
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        return value;
    }
    return {};
}

}  // namespace

fs::path UserFolders::DataOf(World& world) {
    const UserFolders* folders = world.GetService<UserFolders>();
    return folders ? folders->data : fs::path();
}

bool UserFolders::MayWrite(World& world) {
    const UserFolders* folders = world.GetService<UserFolders>();
    // Without a service or a lock nothing forbids writing; a lock that is not held forbids it only
    // when it reports TakenElsewhere.
    return !folders || !folders->writer || folders->writer->Held() || !folders->writer->TakenElsewhere();
}

fs::path UserFolders::Music() {
    const std::string home = Env("HOME");
    std::error_code ec;
    for (const fs::path& candidate : {fs::path(Env("XDG_MUSIC_DIR")), FromUserDirs(home)}) {
        // The error_code overload reports an unreadable path as no directory instead of throwing,
        // so the search goes on.
        if (!candidate.empty() && candidate.is_absolute() && fs::is_directory(candidate, ec))
            return candidate;
    }
    if (!home.empty() && fs::is_directory(home, ec))
        return home;
    return fs::current_path(ec);
}

}  // namespace platform
