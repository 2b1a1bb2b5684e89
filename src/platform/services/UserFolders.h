#pragma once
// UserFolders: where the player's own files live: the game's data folder (the stored preferences, the
// player's mixes), and the music folder that songs made from a mix go to unless the player names a place.
// The program sets one as a service of the World; a World without one keeps nothing on the disk.
#include <filesystem>

namespace platform {

class FolderLock;
class World;

class UserFolders {
public:
    /// The game's data folder; empty when there is none.
    std::filesystem::path data;
    /// The data folder's lock, when the run has one: while another copy of the game holds it, this run
    /// reads the folder and keeps nothing in it.
    const FolderLock* writer = nullptr;

    /// The data folder of the World's service, or empty.
    static std::filesystem::path DataOf(World& world);
    /// Whether the run may write its data folder: false while another copy of the game holds it.
    static bool MayWrite(World& world);
    /// The desktop's music folder: $XDG_MUSIC_DIR, or the one named in user-dirs.dirs, when it exists;
    /// else the home folder; else the current folder.
    static std::filesystem::path Music();
};

}  // namespace platform
