#pragma once
// FolderLock: one writer per data folder. The first run of the game to take it writes the folder (its
// preferences, its mixes); another copy started on the same folder (a second launch, a second tab) finds
// it taken and only reads. On a desktop it is an advisory lock on the file "writer.lock" in the folder,
// which the system lets go when the holder ends, however it ends; in a page it is the page's own lock
// (web/storage.js), which a tab holds until it is closed. Taking it never waits.
#include <filesystem>
#include <string>

namespace platform {

class FolderLock {
public:
    static constexpr const char* FILE_NAME = "writer.lock";

    /// A lock on `folder`, not taken yet.
    explicit FolderLock(std::filesystem::path folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    /// Takes the lock when it is free and not held already; whether this run holds it now. A folder that
    /// is not there yet is not made here: nobody can write it before it is made, so it is not taken
    /// either (TakenElsewhere stays false).
    bool Take();
    /// This run holds the lock.
    bool Held() const { return held; }
    /// The last Take found another run holding it.
    bool TakenElsewhere() const { return takenElsewhere; }
    /// Why the last Take could not tell, when it failed for another reason than a holder (a read-only
    /// folder, a file system without locks); empty otherwise.
    const std::string& Problem() const { return problem; }
    const std::filesystem::path& Folder() const { return folder; }

private:
    void Release();

    std::filesystem::path folder;
    int fd = -1;
    bool held = false;
    bool takenElsewhere = false;
    std::string problem;
};

}  // namespace platform
