#pragma once
// WorkFolder: a fresh folder of the program's own under the system's temporary folder, for files it
// makes while it runs (a zip unpacked, a loop fitted). It is made under a new random name that nobody
// can have made first, for its owner alone, so that another user of the machine can neither read it
// nor lead it elsewhere with a link; it goes, with everything in it, when the WorkFolder does. While it
// lives it holds a lock on a file inside it, so that a later start can tell the folders of a running
// copy from those a killed one left behind, and remove only the latter.
#include <filesystem>
#include <string>

namespace platform {

class WorkFolder {
public:
    /// Makes "<parent>/<prefix>-XXXXXX", in the system's temporary folder when `parent` is empty (which
    /// must be there); Path() is empty (after an error line) when it cannot be made.
    explicit WorkFolder(const std::string& prefix, const std::filesystem::path& parent = {});
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::filesystem::path& Path() const { return path; }

    /// Removes the "<parent>/<prefix>-XXXXXX" folders of earlier runs: those of this user whose lock no
    /// running copy holds (and, made before folders were locked, those with no lock file a day old).
    /// Returns how many it removed.
    static int RemoveLeftovers(const std::string& prefix, const std::filesystem::path& parent = {});
    /// The file inside a work folder whose lock shows it in use.
    static constexpr const char* LOCK_FILE = ".in-use";

private:
    std::filesystem::path path;
    int lock = -1;  // the open lock file, locked while the folder lives
};

}  // namespace platform
