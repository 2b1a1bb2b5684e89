#include "platform/services/FileReplacer.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

#include "platform/services/DiskSync.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#define PLATFORM_POSIX_TEMP_FILES 1
#endif

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view TEMP_END = ".tmp";
constexpr std::size_t TOKEN_LENGTH = 8;
constexpr std::string_view TOKEN_LETTERS = "0123456789abcdefghijklmnopqrstuvwxyz";
// Names taken by chance are tried again; so many in a row means something else is wrong.
constexpr int NAME_TRIES = 100;

std::string NewToken() {
    thread_local std::mt19937_64 rng = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(),
                           static_cast<unsigned>(std::hash<std::thread::id>()(std::this_thread::get_id()))};
        return std::mt19937_64(seed);
    }();
    std::uniform_int_distribution<std::size_t> letter(0, TOKEN_LETTERS.size() - 1);
    std::string token(TOKEN_LENGTH, '0');
    for (char& c : token)
        c = TOKEN_LETTERS[letter(rng)];
    return token;
}

bool IsToken(std::string_view text) {
    return text.size() == TOKEN_LENGTH && text.find_first_not_of(TOKEN_LETTERS) == std::string_view::npos;
}

void RemoveQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Opens a file that was not there, never through a link, held for this writer while it is open.
#ifdef PLATFORM_POSIX_TEMP_FILES
// Whether the open file is the one under the name.
bool StillNamed(int fd, const fs::path& path) {
    struct stat open {
    }, named{};
    return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// Takes the writer's lock (waiting out another's look at it) and tells whether the file is still there.
bool LockAndStillNamed(int fd, const fs::path& path) {
    int result;
    while ((result = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    return result == 0 && StillNamed(fd, path);
}
#endif

std::FILE* OpenNew(const fs::path& path, int& error) {
#ifdef PLATFORM_POSIX_TEMP_FILES
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    // The lock tells others that it is being written. One that looked in the instant before it was taken
    // may have found it unheld and removed it (holding the lock, see RemoveUnheld): then it is no longer
    // under its name, and a new name is tried.
    if (!LockAndStillNamed(fd, path)) {
        close(fd);
        error = EEXIST;
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "w+b");
    if (!file) {
        error = errno;
        close(fd);
        RemoveQuietly(path);
    }
    return file;
#else
    // "x": made new or not at all, which is also never through a link.
    std::FILE* file = std::fopen(path.string().c_str(), "w+bx");
    if (!file)
        error = errno;
    return file;
#endif
}

// Writes and flushes bytes to a new temporary beside path and hands it back still open, so that its
// writer's lock holds until the caller has put it in place (a start that looked in between would take a
// closed one for a leftover and remove it); null with the reason, and nothing left behind, on failure.
std::FILE* WriteTemp(const fs::path& path, std::string_view bytes, fs::path& temp, std::string& reason) {
    std::FILE* file = FileReplacer::CreateTemp(path, temp, reason);
    if (!file)
        return nullptr;
    auto fail = [&](const std::string& why) -> std::FILE* {
        reason = why;
        std::fclose(file);
        RemoveQuietly(temp);
        return nullptr;
    };
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return fail(fmt::format("cannot write {0}: {1}", temp.string(), std::strerror(errno)));
    std::string syncReason;
    if (!DiskSync::FlushFile(file, syncReason))
        return fail(fmt::format("cannot flush {0}: {1}", temp.string(), syncReason));
    return file;
}

// Closes a temporary handed back by WriteTemp once it is in place (or gone); false with the reason when
// the close reports a fault.
bool CloseTemp(std::FILE* file, const fs::path& temp, bool& ok, std::string& reason) {
    if (std::fclose(file) != 0 && ok) {
        reason = fmt::format("cannot close {0}: {1}", temp.string(), std::strerror(errno));
        ok = false;
    }
    return ok;
}

bool FlushFolderOf(const fs::path& path, std::string& reason) {
    // Without this the rename itself may be lost in a power cut, and the old file come back.
    const fs::path folder = path.parent_path();
    std::string syncReason;
    if (!DiskSync::FlushFolder(folder.empty() ? fs::path(".") : folder, syncReason)) {
        reason = fmt::format("cannot flush the folder {0}: {1}", folder.string(), syncReason);
        return false;
    }
    return true;
}

}  // namespace

std::FILE* FileReplacer::CreateTemp(const fs::path& path, fs::path& temp, std::string& reason) {
    int error = 0;
    for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
        temp = fs::path(path).concat("." + NewToken() + std::string(TEMP_END));
        if (std::FILE* file = OpenNew(temp, error))
            return file;
        if (error != EEXIST)
            break;
    }
    reason = fmt::format("cannot create {0}: {1}", temp.string(), std::strerror(error));
    return nullptr;
}

bool FileReplacer::Write(const fs::path& path, std::string_view bytes, std::string& reason) {
    fs::path temp;
    std::FILE* file = WriteTemp(path, bytes, temp, reason);
    if (!file)
        return false;
    bool ok = Commit(temp, path, reason);
    return CloseTemp(file, temp, ok, reason);
}

bool FileReplacer::WriteNew(const fs::path& path, std::string_view bytes, bool& taken, std::string& reason) {
    taken = false;
    fs::path temp;
    std::FILE* file = WriteTemp(path, bytes, temp, reason);
    if (!file)
        return false;
    bool ok = PutNew(temp, path, taken, reason);
    return CloseTemp(file, temp, ok, reason);
}

bool FileReplacer::PutNew(const fs::path& temp, const fs::path& path, bool& taken, std::string& reason) {
#ifdef PLATFORM_POSIX_TEMP_FILES
    // A hard link is made only where no name stands: two writers can never both get the same name.
    if (link(temp.c_str(), path.c_str()) == 0) {
        RemoveQuietly(temp);
        return FlushFolderOf(path, reason);
    }
    const int error = errno;
    if (error == EEXIST) {
        taken = true;
        RemoveQuietly(temp);
        reason = fmt::format("{0} is there already", path.string());
        return false;
    }
    // Some file systems have no hard links (and a page's has none): there, the name is looked at first.
    if (error != EPERM && error != ENOTSUP && error != ENOSYS && error != EOPNOTSUPP && error != EMLINK) {
        RemoveQuietly(temp);
        reason = fmt::format("cannot put it in place: {0}", std::strerror(error));
        return false;
    }
#endif
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) {
        taken = true;
        RemoveQuietly(temp);
        reason = fmt::format("{0} is there already", path.string());
        return false;
    }
    return Commit(temp, path, reason);
}

bool FileReplacer::Commit(const fs::path& temp, const fs::path& path, std::string& reason) {
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        reason = fmt::format("cannot replace it: {0}", ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return FlushFolderOf(path, reason);
}

std::optional<fs::path> FileReplacer::TargetOf(const fs::path& file) {
    const std::string name = file.filename().string();
    if (name.size() <= TEMP_END.size() ||
        name.compare(name.size() - TEMP_END.size(), TEMP_END.size(), TEMP_END) != 0)
        return std::nullopt;
    std::string_view rest(name.data(), name.size() - TEMP_END.size());
    const std::size_t dot = rest.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && IsToken(rest.substr(dot + 1)))
        rest = rest.substr(0, dot);
    return file.parent_path() / std::string(rest);
}

bool FileReplacer::InUse(const fs::path& temp) {
#ifdef PLATFORM_POSIX_TEMP_FILES
    const int fd = open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return true;
    int result;
    while ((result = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    close(fd);
    return result != 0;
#else
    // A file another program has open cannot be removed there anyway.
    (void)temp;
    return false;
#endif
}

bool FileReplacer::RemoveUnheld(const fs::path& temp) {
#ifdef PLATFORM_POSIX_TEMP_FILES
    // Removed while this look holds its lock, so that a writer that locks it after finds it gone rather
    // than writing on into a file with no name.
    const int fd = open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    int result;
    while ((result = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    const bool removed = result == 0 && StillNamed(fd, temp) && unlink(temp.c_str()) == 0;
    close(fd);
    return removed;
#else
    std::error_code ec;
    return fs::remove(temp, ec);
#endif
}

int FileReplacer::RemoveLeftovers(const fs::path& target, bool keepNewer) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    const fs::file_time_type targetTime = fs::last_write_time(target, ec);
    const bool targetThere = !ec;
    int removed = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        std::error_code fileEc;
        // Only plain files: a link or a folder under such a name is not one of ours.
        if (!fs::is_regular_file(fs::symlink_status(file, fileEc)))
            continue;
        const std::optional<fs::path> of = TargetOf(file);
        if (!of || of->filename() != target.filename())
            continue;
        if (keepNewer && targetThere && fs::last_write_time(file, fileEc) > targetTime)
            continue;
        if (RemoveUnheld(file))
            ++removed;
    }
    return removed;
}

}  // namespace platform
