#pragma once
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace platform {

// Pushes written data past the operating system's caches onto the disk, so that a file survives a kill
// or a power cut; and, for a browser page, what is saved before its tab is hidden or closed. Flushing
// holds the only calls here that differ per platform; a port replaces those.
class DiskSync {
public:
    /// Flushes the stdio buffer of an open file and then its data to the disk. False, with the reason
    /// set, when the disk did not take it.
    static bool FlushFile(std::FILE* file, std::string& reason);
    /// Makes the entries of a folder durable, so that a rename inside it survives a power cut.
    static bool FlushFolder(const std::filesystem::path& folder, std::string& reason);

    /// What a browser page saves when its tab is hidden or closed (web/storage.js calls quibblo_flush
    /// then): the run's preference store. Empty when there is nothing to save (the run is over).
    static void SetBeforePageLeaves(std::function<void()> save);
    /// Runs it, if there is one.
    static void SaveBeforePageLeaves();

private:
    static std::function<void()>& BeforePageLeaves();
};

}  // namespace platform
