/*
 * Failed reads and directory listings come back as empty results, so a caller cannot tell a
 * missing file from an empty one, while a failed write throws.
 */
#include "support/Files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace platform::test {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, std::string_view text) {
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushing here brings a failed open or a full disk to light; the destructor would close the
    // stream without reporting it.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::filesystem::path> TemporariesOf(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> found;
    const std::string name = file.filename().string() + ".";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string other = it->path().filename().string();
        // The dot ending `name` also begins ".tmp", hence 3 and not 4: "a.json." has 7 characters,
        // "a.json.tmp" has 10.
        if (other.size() >= name.size() + 3 && other.rfind(name, 0) == 0 &&
            other.substr(other.size() - 4) == ".tmp")
            found.push_back(it->path());
    }
    return found;
}

std::size_t CountOf(std::string_view text, std::string_view piece) {
    std::size_t n = 0;
    // An empty piece counts 0; untested, it would match at the same place forever. "aa" in "aaaa"
    // is found at 0 and 2, giving 2.
    for (std::size_t at = text.find(piece); !piece.empty() && at != std::string_view::npos;
         at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

}  // namespace platform::test
