#pragma once
// MixLibrary: the player's mixes, one file each in the "mixes" folder of the user's data folder: where a
// new recording is kept, and the list that the menu shows, newest first. A file that cannot be played
// stays in the list with its reason, so that the player learns why rather than seeing it vanish.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "mix/MixFile.h"

namespace platform {
class World;
}

namespace quibblo {

class MixLibrary {
public:
    /// How the name of every song made from a mix begins.
    static constexpr const char* SONG_PREFIX = "Quibblo - ";
    struct Entry {
        std::filesystem::path path;
        /// The mix, when the file can be played.
        std::optional<MixFile> mix;
        /// Why it cannot, otherwise.
        std::string error;
    };

    /// The mixes folder of the World's data folder; empty when the run keeps nothing on the disk.
    static std::filesystem::path Folder(platform::World& world);
    /// Every file of the folder (*.json), newest first; a file that is not a mix comes with its error.
    static std::vector<Entry> List(const std::filesystem::path& folder);
    /// Keeps a new mix in the folder under a name of its date and stage; the path it went to, or nothing
    /// with the reason in error.
    static std::optional<std::filesystem::path> Keep(const std::filesystem::path& folder, const MixFile& mix,
                                                     std::string& error);
    /// Removes what kept mixes that were killed before their end left in the folder (their temporaries,
    /// none a writer still holds or newer than its mix); Keep does it before it keeps one.
    static void RemoveLeftovers(const std::filesystem::path& folder);
    /// "Sunset Hills, 1 Jun 12:30, 1:05": what a list shows of a mix.
    static std::string Describe(const MixFile& mix);
    /// The stage's name, or "Stage N" for a mix that has none.
    static std::string StageName(const MixFile& mix);
    /// When it was made, in the player's own time: "1 Jun 12:30".
    static std::string When(const MixFile& mix);
    /// Where a song of the mix goes in a folder: "Quibblo - Sunset Hills - 2025-06-01 12-30.wav", never
    /// over a file already there ("... (2).wav").
    static std::filesystem::path SongPath(const MixFile& mix, const std::filesystem::path& folder);
    /// Minutes and seconds: "1:05".
    static std::string Clock(double seconds);
    /// The time now as a mix's "created" field, "2025-06-01T12:30:05Z".
    static std::string Now();
};

}  // namespace quibblo
