#include "platform/services/DiskSync.h"

#include <cerrno>
#include <cstring>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#define PLATFORM_POSIX_DISK_SYNC 1
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform {

#ifdef PLATFORM_POSIX_DISK_SYNC

bool DiskSync::FlushFile(std::FILE* file, std::string& reason) {
    if (std::fflush(file) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    while (fsync(fileno(file)) != 0) {
        if (errno == EINTR)
            continue;
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

bool DiskSync::FlushFolder(const std::filesystem::path& folder, std::string& reason) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    bool ok = true;
    while (fsync(fd) != 0) {
        if (errno == EINTR)
            continue;
        // Some file systems cannot sync a folder at all; their renames are as durable as they get.
        if (errno != EINVAL && errno != ENOTSUP) {
            reason = std::strerror(errno);
            ok = false;
        }
        break;
    }
    close(fd);
#ifdef __EMSCRIPTEN__
    // A browser page's files live in memory; the page's storage (web/storage.js) writes what changed into
    // IndexedDB, where the next visit finds them: on the page's own thread before this returns (a reload
    // or a closed tab right after the save keeps it), from another thread as soon as the page's is free.
    MAIN_THREAD_ASYNC_EM_ASM({
        if (Module["quibbloStorage"])
            Module["quibbloStorage"].save();
    });
#endif
    return ok;
}

#else

// No durable-write calls known for this platform yet: flushing the stdio buffer is the best we can do.
bool DiskSync::FlushFile(std::FILE* file, std::string& reason) {
    if (std::fflush(file) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

bool DiskSync::FlushFolder(const std::filesystem::path&, std::string&) {
    return true;
}

#endif

std::function<void()>& DiskSync::BeforePageLeaves() {
    static std::function<void()> save;
    return save;
}

void DiskSync::SetBeforePageLeaves(std::function<void()> save) {
    BeforePageLeaves() = std::move(save);
}

void DiskSync::SaveBeforePageLeaves() {
    if (BeforePageLeaves())
        BeforePageLeaves()();
}

}  // namespace platform

#ifdef __EMSCRIPTEN__
/// For the page, when its tab is hidden or closed: saves the preferences, which that save writes into
/// IndexedDB (FlushFolder). It runs between two frames, on the thread that runs the ticks.
extern "C" EMSCRIPTEN_KEEPALIVE void quibblo_flush() {
    platform::DiskSync::SaveBeforePageLeaves();
}
#endif
