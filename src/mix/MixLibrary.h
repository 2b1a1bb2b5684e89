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
    // Deleting with a way back: a mix set aside is out of the list ("a.json" becomes "a.json.deleted")
    // until it is restored or forgotten. These are apart from Keep: they move and remove, never write.
    /// Sets the mix file aside; where it went, or nothing with the reason in error.
    static std::optional<std::filesystem::path> SetAside(const std::filesystem::path& mix,
                                                         std::string& error);
    /// Puts a mix set aside back under its name; false with the reason (a file now there is kept).
    static bool Restore(const std::filesystem::path& aside, std::string& error);
    /// Removes a mix set aside for good.
    static void Forget(const std::filesystem::path& aside);
    /// Removes whatever the folder holds set aside but `keep` (a game killed before it forgot them).
    static void ForgetSetAside(const std::filesystem::path& folder, const std::filesystem::path& keep = {});
    static constexpr const char* SET_ASIDE = ".deleted";
    /// Gives the mix in the file the player's name for it (cleaned: one line that reads one way, at most
    /// MixFile::MAX_NAME bytes; empty takes the name away) and writes it back in place; the name it took,
    /// or nothing with the reason.
    static std::optional<std::string> Rename(const std::filesystem::path& file, const std::string& name,
                                             std::string& error);
    /// The player's name for the mix, or its stage's.
    static std::string Title(const MixFile& mix);

    /// "Sunset Hills, 1 Jun 12:30, 1:05": what a list shows of a mix.
    static std::string Describe(const MixFile& mix);
    /// The stage's name, or "Stage N" for a mix that has none.
    static std::string StageName(const MixFile& mix);
    /// When it was made, in the player's own time: "1 Jun 12:30"; in the language `world` shows, when it
    /// is given.
    static std::string When(const MixFile& mix, const platform::World* world = nullptr);
    /// Where a song of the mix goes in a folder: "Quibblo - Sunset Hills - 2025-06-01 12-30.wav", never
    /// over a file already there ("... (2).wav").
    static std::filesystem::path SongPath(const MixFile& mix, const std::filesystem::path& folder);
    /// Minutes and seconds: "1:05".
    static std::string Clock(double seconds);
    /// The time now as a mix's "created" field, "2025-06-01T12:30:05Z".
    static std::string Now();
};

}  // namespace quibblo
