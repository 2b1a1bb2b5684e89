#pragma once
// FileReplacer: puts a whole new file under a name in one step. The contents go to a temporary file
// beside it, reach the disk, and then the temporary is renamed over the name: a crash, a kill or a full
// disk at any moment leaves the old file (or none) or the new one, never a half. On failure the temporary
// is removed and the reason says which step failed and why.
//
// Every temporary is a new file of its own, "NAME.k3xz9q0w.tmp": made where nothing stood (never opened
// over another file, never through a link), so that two writers never share one, and held (an advisory
// lock) by its writer while it is open, so that a start can tell a leftover of a killed run from a file
// another run is still writing.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class FileReplacer {
public:
    /// Makes and opens for reading and writing a new temporary beside path; its name goes to temp. Null,
    /// with the reason, when it cannot be made.
    static std::FILE* CreateTemp(const std::filesystem::path& path, std::filesystem::path& temp,
                                 std::string& reason);
    /// Writes bytes to a new temporary, flushes it to the disk, renames it over path and makes the rename
    /// durable.
    static bool Write(const std::filesystem::path& path, std::string_view bytes, std::string& reason);
    /// Write for a name that must be new: never replaces a file at path. When one is there, false with
    /// taken set (and nothing left behind), so that the caller can try another name.
    static bool WriteNew(const std::filesystem::path& path, std::string_view bytes, bool& taken,
                         std::string& reason);
    /// WriteNew's last step: the temporary put at path only where no name stands.
    static bool PutNew(const std::filesystem::path& temp, const std::filesystem::path& path, bool& taken,
                       std::string& reason);
    /// The last two steps for a temporary written and flushed by the caller: the rename over path and
    /// the folder's flush. The temporary is removed when the rename fails.
    static bool Commit(const std::filesystem::path& temp, const std::filesystem::path& path,
                       std::string& reason);

    /// The file a temporary of ours was to become ("NAME" for "NAME.k3xz9q0w.tmp", and for the
    /// "NAME.tmp" of earlier versions), or nothing for any other file.
    static std::optional<std::filesystem::path> TargetOf(const std::filesystem::path& file);
    /// Whether a writer still has the temporary open. A file that cannot be opened to tell counts as in use.
    static bool InUse(const std::filesystem::path& temp);
    /// Removes a temporary that no writer holds; whether it went.
    static bool RemoveUnheld(const std::filesystem::path& temp);
    /// Removes the temporaries of ours beside `target` that no writer holds, leaving one newer than the
    /// file at target when `keepNewer`; how many went.
    static int RemoveLeftovers(const std::filesystem::path& target, bool keepNewer);
};

}  // namespace platform
