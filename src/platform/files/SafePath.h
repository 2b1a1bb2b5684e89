#pragma once
// SafePath: a path that outside data names below a folder (a file a pack's manifest lists, an entry of a
// zip), checked before anything opens it. It must stay inside that folder twice over: by its spelling
// (no absolute path, no "..", no backslash or drive that another system would read as a climb) and once
// every link on the way is followed.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

class SafePath {
public:
    /// The longest relative path taken, in bytes.
    static constexpr std::size_t MAX_LENGTH = 1024;

    /// Why `relative` may not name something below a folder, or empty when it may. It is refused when it
    /// is empty or too long, absolute, names a drive ("C:"), holds a backslash, a control character or
    /// a ".." part. "." parts and doubled slashes are harmless and taken.
    static std::string Problem(std::string_view relative);

    enum class Kind { FILE, FOLDER };
    /// Finds what `relative` names below `root`, every link followed, into `out`. Empty when it is a
    /// regular file (or a folder, for Kind::FOLDER) inside root; else why not: Problem's reasons, "does
    /// not exist", "is a link that leads out of its folder", "is not a file", "is not a folder".
    static std::string Resolve(const std::filesystem::path& root, std::string_view relative, Kind kind,
                               std::filesystem::path& out);
};

}  // namespace platform
