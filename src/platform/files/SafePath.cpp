/*
 * Checks a relative path in two stages. Problem judges the spelling alone and never touches the
 * disk; Resolve calls it first, then follows the links and compares where they lead with the real
 * root. Both return the reason for a refusal as a phrase that fits after a name, or an empty
 * string for success, and Resolve leaves out untouched unless it succeeds.
 */
#include "platform/files/SafePath.h"

#include <system_error>

namespace platform {

namespace fs = std::filesystem;

std::string SafePath::Problem(std::string_view relative) {
    if (relative.empty())
        return "is empty";
    if (relative.size() > MAX_LENGTH)
        return "is longer than " + std::to_string(MAX_LENGTH) + " characters";
    if (relative.front() == '/')
        return "is an absolute path";
    if (relative.size() >= 2 && relative[1] == ':')
        return "names a drive";
    for (char c : relative) {
        if (c == '\\')
            return "holds a backslash (paths use \"/\")";
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return "holds a control character";
    }
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos)
            end = relative.size();
        // Whole parts are compared, so "a/.." is refused at its second part while "a..b" is one
        // part and passes.
        if (relative.substr(start, end - start) == "..")
            return "climbs out of its folder with \"..\"";
        start = end + 1;
    }
    return "";
}

std::string SafePath::Resolve(const fs::path& root, std::string_view relative, Kind kind, fs::path& out) {
    if (std::string problem = Problem(relative); !problem.empty())
        return problem;
    std::error_code ec;
    const fs::path base = fs::canonical(root, ec);
    if (ec)
        return "has no folder to be found in";
    const fs::path named = base / fs::path(std::string(relative));
    if (!fs::exists(fs::symlink_status(named, ec)))
        return "does not exist";
    // canonical follows every link on the way, the last part's included: what is opened is what it
    // gives, and it must still lie below the folder.
    const fs::path target = fs::canonical(named, ec);
    if (ec)
        return "is a link that leads nowhere";
    // The comparison goes part by part: with base /a/b, a target of /a/bc gives ../bc and is
    // refused, where a plain text prefix test would take it.
    const fs::path inside = target.lexically_relative(base);
    if (inside.empty() || *inside.begin() == "..")
        return "is a link that leads out of its folder";
    if (kind == Kind::FILE && !fs::is_regular_file(target, ec))
        return "is not a file";
    if (kind == Kind::FOLDER && !fs::is_directory(target, ec))
        return "is not a folder";
    out = target;
    return "";
}

}  // namespace platform
