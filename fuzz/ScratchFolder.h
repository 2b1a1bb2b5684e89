#pragma once
// A folder of the fuzzer's own for the whole run, in memory when the system has such a folder (every
// input is written and read there, thousands of times a second), removed when the run ends.
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fuzz {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        path = base / ("quibblo-" + name + "-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path path;
};

}  // namespace fuzz
