/*
 * Makes a uniquely named directory with mkdtemp and ties its removal to one owning object. An
 * empty path marks an object that owns nothing, which is how a moved-from one skips the removal.
 */
#include "support/TempFolder.h"

#include <stdlib.h>

#include <cerrno>

#include <stdexcept>
#include <system_error>
#include <utility>

#include "support/Files.h"

namespace platform::test {

TempFolder::TempFolder(std::string_view label) {
    const std::string pattern =
        (std::filesystem::temp_directory_path() / ("quibblo-" + std::string(label) + "-XXXXXX")).string();
    // mkdtemp writes the final name over the X's, so it needs a mutable buffer ending in a zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        throw std::system_error(errno, std::generic_category(), "cannot make a temporary folder " + pattern);
    path = name.data();
}

// A moved-from path has no guaranteed value, so it is emptied explicitly for the destructor's
// check.
TempFolder::TempFolder(TempFolder&& other) noexcept : path(std::exchange(other.path, {})) {}

TempFolder::~TempFolder() {
    if (path.empty())
        return;
    // With an error_code, remove_all reports a file system error without throwing, which in a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::filesystem::path TempFolder::Write(const std::filesystem::path& relative, std::string_view text) const {
    const std::filesystem::path full = path / relative;
    WriteFile(full, text);
    return full;
}

std::string TempFolder::Read(const std::filesystem::path& relative) const {
    return ReadFile(path / relative);
}

std::vector<std::string> TempFolder::ReadLines(const std::filesystem::path& relative) const {
    // Qualified, because a plain ReadLines here would find this member and not the free function.
    return test::ReadLines(path / relative);
}

}  // namespace platform::test
