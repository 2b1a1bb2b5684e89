#pragma once
// WorkFolder: a fresh folder of the program's own under the system's temporary folder, for files it
// makes while it runs (a zip unpacked, a loop fitted). It is made under a new random name that nobody
// can have made first, for its owner alone, so that another user of the machine can neither read it
// nor lead it elsewhere with a link; it goes, with everything in it, when the WorkFolder does.
#include <filesystem>
#include <string>

namespace platform {

class WorkFolder {
public:
    /// Makes "<temp>/<prefix>-XXXXXX"; Path() is empty (after an error line) when it cannot be made.
    explicit WorkFolder(const std::string& prefix);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

}  // namespace platform
