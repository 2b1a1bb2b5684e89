#pragma once
// PackManifest: a stage pack's pack.json, read and checked against its format (docs/stage-packs.md): the
// pack's name and author, its tempo and loop length, its colours and groups, and its performers with
// their loops and art. Every path it holds has passed SafePath's spelling rules; whether the files are
// there, inside the pack and sound is the PackChecker's to find out.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace quibblo {

class PackReport;

class PackManifest {
public:
    static constexpr int FORMAT = 1;
    static constexpr const char* FILE_NAME = "pack.json";
    static constexpr std::size_t MAX_FILE_BYTES = 256 * 1024;
    static constexpr int MAX_DEPTH = 8;
    static constexpr std::size_t MAX_PERFORMERS = 20;
    static constexpr std::size_t MAX_GROUPS = 4;
    /// A group's plate on the loop bar holds five icons.
    static constexpr std::size_t PERFORMERS_PER_GROUP = 5;
    static constexpr std::size_t MAX_BACKGROUNDS = 4;
    /// Names and authors are shown on a menu card: at most this many characters.
    static constexpr std::size_t MAX_NAME_LENGTH = 40;
    static constexpr float MIN_TEMPO = 40, MAX_TEMPO = 240;
    static constexpr int MIN_BEATS = 1, MAX_BEATS = 64;
    static constexpr double MIN_LOOP_SECONDS = 1, MAX_LOOP_SECONDS = 60;

    struct Group {
        std::string name;
        platform::Color colour;
    };
    struct Performer {
        std::string name;
        std::size_t group = 0;  // its index in groups
        std::array<std::string, 2> loops;
        std::string art;  // the folder of its layers
        std::string icon;
    };

    int format = FORMAT;
    std::string name;
    std::string author;
    float tempo = 0;
    int beatsPerLoop = 0;
    /// The loop bar's plate, a free icon's tint and the tint of an icon whose performer sings; our own
    /// stages' unless the pack gives its own.
    platform::Color barColour{0.08f, 0.04f, 0.08f, 0.5f};
    platform::Color iconColour{1, 1, 1, 1};
    platform::Color iconUsedColour{0.42f, 0.42f, 0.45f, 0.85f};
    std::vector<Group> groups;
    std::vector<std::string> backgrounds;
    std::string idle;  // the folder of the idle character's layers
    std::vector<Performer> performers;

    /// One loop in seconds: 60 / tempo x beatsPerLoop.
    double LoopSeconds() const { return 60.0 / tempo * beatsPerLoop; }

    /// Reads the text of pack.json. Each fault goes into report as "pack.json: FIELD: MESSAGE", unknown
    /// fields as warnings (a newer pack still loads); nullopt when there was an error.
    static std::optional<PackManifest> Read(std::string_view text, PackReport& report);
    /// A performer's field as report lines name it: "performers/3/loops/0".
    static std::string PerformerField(std::size_t performer, std::string_view field);
};

}  // namespace quibblo
