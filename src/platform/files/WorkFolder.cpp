#include "platform/files/WorkFolder.h"

#include <stdlib.h>

#include <system_error>
#include <vector>

#include "platform/core/Log.h"

namespace platform {

WorkFolder::WorkFolder(const std::string& prefix) {
    std::error_code ec;
    const std::string pattern = (std::filesystem::temp_directory_path(ec) / (prefix + "-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes the folder with a name of its own, mode 0700, and fails rather than reuse one.
    if (mkdtemp(name.data()))
        path = name.data();
    else
        Log::Error("Cannot make a work folder under " + std::filesystem::temp_directory_path(ec).string());
}

WorkFolder::~WorkFolder() {
    std::error_code ec;
    if (!path.empty())
        std::filesystem::remove_all(path, ec);
}

}  // namespace platform
