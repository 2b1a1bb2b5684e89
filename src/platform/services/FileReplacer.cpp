/*
 * Writes the new contents under a temporary name and moves them over the target last, so the
 * target is not touched while anything can still go wrong with the bytes. Write stops at the first
 * step that fails, fills in the reason and hands over to Commit only after the flush and the close
 * have both succeeded.
 */
#include "platform/services/FileReplacer.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/services/DiskSync.h"

namespace platform {

namespace fs = std::filesystem;

fs::path FileReplacer::TempBeside(const fs::path& path) {
    // Appended to the whole name, extension included: prefs.json gives prefs.json.tmp.
    return fs::path(path).concat(".tmp");
}

bool FileReplacer::Write(const fs::path& path, const fs::path& temp, std::string_view bytes,
                         std::string& reason) {
    auto fail = [&](bool removeTemp) {
        if (removeTemp) {
            std::error_code ignored;
            fs::remove(temp, ignored);
        }
        return false;
    };
    std::FILE* file = std::fopen(temp.string().c_str(), "wb");
    if (!file) {
        reason = fmt::format("cannot create {0}: {1}", temp.string(), std::strerror(errno));
        // Nothing was opened here, so whatever stands under the temporary name is left alone.
        return fail(false);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        reason = fmt::format("cannot write {0}: {1}", temp.string(), std::strerror(errno));
        std::fclose(file);
        return fail(true);
    }
    std::string syncReason;
    // Needs the stream still open, and fclose alone would not wait for the disk.
    if (!DiskSync::FlushFile(file, syncReason)) {
        reason = fmt::format("cannot flush {0}: {1}", temp.string(), syncReason);
        std::fclose(file);
        return fail(true);
    }
    if (std::fclose(file) != 0) {
        reason = fmt::format("cannot close {0}: {1}", temp.string(), std::strerror(errno));
        return fail(true);
    }
    return Commit(temp, path, reason);
}

bool FileReplacer::Commit(const fs::path& temp, const fs::path& path, std::string& reason) {
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        reason = fmt::format("cannot replace it: {0}", ec.message());
        // The message was taken above, so ec is free for reuse; a failed removal goes unreported.
        fs::remove(temp, ec);
        return false;
    }
    // Without this the rename itself may be lost in a power cut, and the old file come back.
    const fs::path folder = path.parent_path();
    std::string syncReason;
    // A bare file name has an empty parent path, which means the current folder.
    if (!DiskSync::FlushFolder(folder.empty() ? fs::path(".") : folder, syncReason)) {
        reason = fmt::format("cannot flush the folder {0}: {1}", folder.string(), syncReason);
        return false;
    }
    return true;
}

}  // namespace platform
