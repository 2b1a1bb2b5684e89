#pragma once
// MixFile: a mix as the player made it, kept as what they did rather than as sound: the stage, the seed
// its background and heights came from, and each action on the tick grid, ending with "end". Played on
// a fresh copy of the same stage, the actions give the same sound to the sample.
//
//     {"game": "Quibblo", "version": 1, "stage": 1, "stageName": "Sunset Hills", "seed": 2864434397,
//      "tickRate": 240, "created": "2025-06-01T12:30:05Z", "lead": 96,
//      "actions": [{"tick": 0, "do": "drop", "icon": 1, "guy": 3},
//                  {"tick": 480, "do": "mute", "guy": 3}, ...,
//                  {"tick": 5760, "do": "end"}]}
//
// `lead` is the ticks from the stage's creation to the recording's first tick (the stage's idle
// characters rise meanwhile); action ticks count from there. A horror stage adds "horrorGuy": the
// character its horror performer replaced. Reading checks everything a player's or anyone's file may
// get wrong, so that a bad file is refused whole before anything plays.
//
// Since version 2 a recording begins at the press of the record button, performers already singing;
// "start" says how the stage stood then, and a replay rebuilds that before its first tick is heard:
//
//     "start": {"loopTick": 1032, "solo": 0, "bonus": 1, "bonusTick": 2304,
//               "performers": [{"guy": 3, "icon": 1, "loop": 2, "muted": false}, ...]}
//
// `loopTick` is how far the rhythm was into its loop (absent: the rhythm was not running), each
// performer's `loop` is the one it sang (1 or 2; 0 while it waited for the next loop to join), `solo`
// the character soloed, `bonus` the combo whose bonus loop played (counted from 1) and `bonusTick` how
// far that loop was in. A version 1 file began with the mix's first drop and has no "start".
//
// A mix of a stage pack's stage names the pack, "pack": {"id": "coral-cove", "version": "3f2a..."} (its
// folder's or zip's name and a digest of its pack.json), and stage 0.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quibblo {

struct MixAction {
    enum class Kind : std::uint8_t { DROP, STOP, MUTE, UNMUTE, SOLO, UNSOLO, END };

    /// Ticks from the recording's first tick.
    std::int64_t tick = 0;
    Kind kind = Kind::END;
    /// DROP: the loop icon's ID.
    int icon = 0;
    /// The character: where the drop lands, or whose performer is stopped, muted or soloed.
    int guy = 0;

    bool operator==(const MixAction&) const = default;
    /// "drop", "stop", ...: the words of the file.
    static const char* Name(Kind kind);
};

/// A performer on the stage at the recording's first tick.
struct MixPerformer {
    int guy = 0;
    int icon = 0;
    /// The loop it sang then, 1 or 2; 0 while it waited to join.
    int loop = 0;
    bool muted = false;

    bool operator==(const MixPerformer&) const = default;
};

/// How the stage stood at the recording's first tick.
struct MixStart {
    /// Ticks into the rhythm's loop; -1 when the rhythm was not running.
    std::int64_t loopTick = -1;
    std::vector<MixPerformer> performers;
    /// The character soloed, or 0.
    int solo = 0;
    /// The combo whose bonus loop played, counted from 1, or 0; and the ticks since that loop began.
    int bonus = 0;
    std::int64_t bonusTick = 0;

    bool Empty() const { return performers.empty(); }
    bool operator==(const MixStart&) const = default;
};

class MixFile {
public:
    static constexpr int VERSION = 2;
    /// A larger file is refused unread: a real mix is a few kilobytes.
    static constexpr std::uintmax_t MAX_FILE_BYTES = 1024 * 1024;
    /// A mix lasts at most an hour; a recording ends there by itself.
    static constexpr double MAX_SECONDS = 3600.0;
    /// A player's name for a mix is at most this long.
    static constexpr std::size_t MAX_NAME = 40;
    /// A pack's id and version are at most this long.
    static constexpr std::size_t MAX_PACK_NAME = 80;
    /// A stage has no more characters than this, nor loop icons with higher IDs.
    static constexpr int MAX_GUYS = 64;
    static constexpr int MAX_ICON_ID = 999;

    int stage = 1;
    std::string stageName;
    /// The player's own name for the mix ("name"), given in "My mixes"; empty until then.
    std::string name;
    /// A stage pack's mix: the pack's id and version; empty for our own stages.
    std::string packId;
    std::string packVersion;
    std::uint32_t seed = 0;
    /// On a horror stage, the character its horror performer replaced; 0 otherwise.
    int horrorGuy = 0;
    int tickRate = 240;
    /// When the recording ended, UTC, as "2025-06-01T12:30:05Z".
    std::string created;
    /// Ticks from the stage's creation to the recording's first tick; 1 to tickRate.
    int lead = 1;
    /// In tick order, the last one (and only that one) an END.
    std::vector<MixAction> actions;
    /// The stage at the first tick; empty for a recording begun on a silent stage (and every version 1
    /// file).
    MixStart start;

    /// The END's tick; 0 without actions.
    std::int64_t LengthTicks() const { return actions.empty() ? 0 : actions.back().tick; }
    double LengthSeconds() const { return static_cast<double>(LengthTicks()) / tickRate; }

    /// The mix read from text, or nothing with the reason in `error` ("names an unknown stage 3").
    /// `stages` are the stage numbers the game has.
    static std::optional<MixFile> Parse(const std::string& text, std::span<const int> stages,
                                        std::string& error);
    /// Parse of a file, refusing anything that is not a regular file of at most MAX_FILE_BYTES first.
    /// The error names the file: "Cannot play the mix mixes/a.json: it is not JSON (...)".
    static std::optional<MixFile> Load(const std::filesystem::path& path, std::span<const int> stages,
                                       std::string& error);

    std::string ToJson() const;
    /// Writes the file beside its place and renames it there, so that a crash leaves no half of it;
    /// false with the reason on failure (nothing is left under the final name).
    bool Save(const std::filesystem::path& path, std::string& error) const;
};

}  // namespace quibblo
