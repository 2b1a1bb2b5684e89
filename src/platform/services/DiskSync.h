#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

namespace platform {

// Pushes written data past the operating system's caches onto the disk, so that a file survives a kill
// or a power cut. The only calls here that differ per platform; a port replaces this pair of files.
class DiskSync {
public:
    /// Flushes the stdio buffer of an open file and then its data to the disk. False, with the reason
    /// set, when the disk did not take it.
    static bool FlushFile(std::FILE* file, std::string& reason);
    /// Makes the entries of a folder durable, so that a rename inside it survives a power cut.
    static bool FlushFolder(const std::filesystem::path& folder, std::string& reason);
};

}  // namespace platform
