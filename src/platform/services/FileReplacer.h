#pragma once
// FileReplacer: puts a whole new file under a name in one step. The contents go to a temporary file
// beside it, reach the disk, and then the temporary is renamed over the name: a crash, a kill or a full
// disk at any moment leaves the old file (or none) or the new one, never a half. On failure the temporary
// is removed and the reason says which step failed and why.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

class FileReplacer {
public:
    /// Writes bytes to temp, flushes it to the disk, renames it over path and makes the rename durable.
    static bool Write(const std::filesystem::path& path, const std::filesystem::path& temp,
                      std::string_view bytes, std::string& reason);
    /// The last two steps for a temporary written and flushed by the caller: the rename over path and
    /// the folder's flush. The temporary is removed when the rename fails.
    static bool Commit(const std::filesystem::path& temp, const std::filesystem::path& path,
                       std::string& reason);
    /// The temporary name beside path that Write and the callers of Commit use: "name.ext.tmp".
    static std::filesystem::path TempBeside(const std::filesystem::path& path);
};

}  // namespace platform
