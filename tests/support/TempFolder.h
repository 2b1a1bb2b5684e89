#pragma once
// TempFolder: a folder of one test's own under the system's temporary folder, removed with everything in
// it when the TempFolder goes, also when a failed assertion ends the test early. The system picks its
// name (mkdtemp), so tests that run at the same time in several processes never share one.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::test {

class TempFolder {
public:
    /// A new, empty folder "quibblo-LABEL-XXXXXX"; the label names the test that made it.
    explicit TempFolder(std::string_view label = "test");
    ~TempFolder();
    /// Hands the folder over (to a helper's caller); the one moved from removes nothing.
    TempFolder(TempFolder&& other) noexcept;
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    TempFolder& operator=(TempFolder&&) = delete;

    const std::filesystem::path& Path() const { return path; }
    /// The path of a file or folder inside it.
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path / relative; }

    /// Writes `text` as the whole file at `relative`, making the folders on its way; its full path.
    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view text) const;
    /// The whole file at `relative`, byte for byte ("" when there is none).
    std::string Read(const std::filesystem::path& relative) const;
    /// The lines of the file at `relative`, without their line ends.
    std::vector<std::string> ReadLines(const std::filesystem::path& relative) const;

private:
    std::filesystem::path path;
};

}  // namespace platform::test
