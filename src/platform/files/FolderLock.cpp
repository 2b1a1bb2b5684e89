#include "platform/files/FolderLock.h"

#include <cerrno>
#include <cstring>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#define PLATFORM_POSIX_FOLDER_LOCK 1
#endif

namespace platform {

namespace fs = std::filesystem;

FolderLock::FolderLock(fs::path folder_) : folder(std::move(folder_)) {}

FolderLock::~FolderLock() {
    Release();
}

#if defined(__EMSCRIPTEN__)

// The page's files live in the tab's memory: what counts is whether this tab may store them, which the
// page's storage decides with the browser's lock (held by the first tab until it is closed).
bool FolderLock::Take() {
    held = EM_ASM_INT({
               const storage = Module["quibbloStorage"];
               // "==", not "===": the formatter would cut "===" in two inside this macro.
               return storage && storage.writer == false ? 0 : 1;
           }) != 0;
    takenElsewhere = !held;
    return held;
}

void FolderLock::Release() {
    fd = -1;  // no file behind the page's lock
    held = false;
}

#elif defined(PLATFORM_POSIX_FOLDER_LOCK)

bool FolderLock::Take() {
    if (held)
        return true;
    problem.clear();
    takenElsewhere = false;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return false;
    const fs::path path = folder / FILE_NAME;
    // Never through a link: the lock file is ours, made here or by an earlier run.
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        problem = path.string() + ": " + std::strerror(errno);
        return false;
    }
    int result;
    while ((result = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result == 0) {
        held = true;
        return true;
    }
    if (errno == EWOULDBLOCK)
        takenElsewhere = true;
    else
        problem = path.string() + ": " + std::strerror(errno);
    close(fd);
    fd = -1;
    return false;
}

void FolderLock::Release() {
    // The lock file stays: removing it would let a third run lock a new file while a second still holds
    // the old one.
    if (fd >= 0)
        close(fd);
    fd = -1;
    held = false;
}

#else

// No advisory lock known for this platform yet: every run writes, as before there was a lock.
bool FolderLock::Take() {
    std::error_code ec;
    held = fs::is_directory(folder, ec);
    return held;
}

void FolderLock::Release() {
    fd = -1;  // no file behind this platform's lock
    held = false;
}

#endif

}  // namespace platform
