#include "platform/files/WorkFolder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// mkdtemp's six characters.
constexpr std::size_t RANDOM_PART = 6;
// A folder from before work folders were locked is taken as left behind once it is this old.
constexpr auto UNLOCKED_AGE = std::chrono::hours(24);

// Removes `folder` (a work folder of this user) when nothing holds it: its lock file can be locked (and
// is held so while it goes), or it has none and is old. True when it went.
bool RemoveIfLeftBehind(const fs::path& folder) {
    std::error_code ec;
    const int fd = ::open((folder / WorkFolder::LOCK_FILE).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const fs::file_time_type written = fs::last_write_time(folder, ec);
        if (ec || fs::file_time_type::clock::now() - written <= UNLOCKED_AGE)
            return false;
    } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    const bool removed = fs::remove_all(folder, ec) > 0 && !ec;
    if (fd >= 0)
        ::close(fd);
    return removed;
}

}  // namespace

// The folder that work folders are made in.
fs::path ParentOf(const fs::path& parent) {
    std::error_code ec;
    return parent.empty() ? fs::temp_directory_path(ec) : parent;
}

WorkFolder::WorkFolder(const std::string& prefix, const fs::path& parent) {
    const fs::path where = ParentOf(parent);
    const std::string pattern = (where / (prefix + "-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes the folder with a name of its own, mode 0700, and fails rather than reuse one.
    if (!mkdtemp(name.data())) {
        Log::Error("Cannot make a work folder under " + where.string());
        return;
    }
    path = name.data();
    lock = ::open((path / LOCK_FILE).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        lock = -1;
    }
}

WorkFolder::~WorkFolder() {
    std::error_code ec;
    if (!path.empty())
        fs::remove_all(path, ec);
    if (lock >= 0)
        ::close(lock);
}

int WorkFolder::RemoveLeftovers(const std::string& prefix, const fs::path& parent) {
    std::error_code ec;
    const fs::path temp = ParentOf(parent);
    if (temp.empty())
        return 0;
    const std::string start = prefix + "-";
    int removed = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(temp, ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() != start.size() + RANDOM_PART || name.compare(0, start.size(), start) != 0)
            continue;
        // Only a real folder of this user's (never a link someone else placed there).
        struct stat info {};
        if (::lstat(e.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
            continue;
        if (RemoveIfLeftBehind(e.path()))
            ++removed;
    }
    return removed;
}

}  // namespace platform
