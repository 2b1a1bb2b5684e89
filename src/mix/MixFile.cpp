/*
 * Turns a mix into JSON text and back, refusing a bad file whole with one reason the player can
 * read. Load checks the file and hands its text to Parse; ReadMix then works through the stage,
 * the start and the actions, and each step returns false at its first fault with the reason in
 * `why`. The tick rate is read before anything measured in ticks, because the limits on those come
 * from it. ToJson writes the same fields, leaving out those that hold nothing, and Save puts that
 * text on disk.
 */
#include "mix/MixFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/NameText.h"
#include "platform/scene/JsonText.h"
#include "platform/services/FileReplacer.h"

namespace quibblo {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* GAME = "Quibblo";

// ReadAction compares the file's word with MixAction::Name of each of these, so reading and
// writing share one set of words. A kind added to the enum but not here could be written and then
// not read back.
constexpr MixAction::Kind KINDS[] = {MixAction::Kind::DROP,   MixAction::Kind::STOP, MixAction::Kind::MUTE,
                                     MixAction::Kind::UNMUTE, MixAction::Kind::SOLO, MixAction::Kind::UNSOLO,
                                     MixAction::Kind::END};

// A refusal of the file: false, with the reason as the player reads it. Nothing here throws: the page is
// built without exceptions, and a kept mix or a link is outside input.
bool Refuse(std::string& why, std::string reason) {
    why = std::move(reason);
    return false;
}

// An integer field in [least, most]; `what` names it in the reason.
bool Integer(const json& object, const char* key, std::int64_t least, std::int64_t most,
             const std::string& what, std::int64_t& out, std::string& why) {
    auto it = object.find(key);
    if (it == object.end())
        return Refuse(why, fmt::format("{0} has no \"{1}\"", what, key));
    if (!it->is_number_integer())
        return Refuse(why, fmt::format("{0}: \"{1}\" is not a whole number", what, key));
    // Unsigned numbers beyond int64 are held as such; they are out of range whatever the bounds.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(most))
        return Refuse(why, fmt::format("{0}: \"{1}\" is {2}, not from {3} to {4}", what, key,
                                       it->get<std::uint64_t>(), least, most));
    // Converting comes after the unsigned check because 18446744073709551615 would turn into -1
    // here, which a field with a negative lower bound, such as "stage", would accept.
    const auto value = it->get<std::int64_t>();
    if (value < least || value > most)
        return Refuse(why,
                      fmt::format("{0}: \"{1}\" is {2}, not from {3} to {4}", what, key, value, least, most));
    out = value;
    return true;
}

// The same for a field of type T.
template <class T>
bool IntegerAs(const json& object, const char* key, std::int64_t least, std::int64_t most,
               const std::string& what, T& out, std::string& why) {
    // Read wide first, then narrowed: the cast loses nothing as long as the caller's bounds fit T,
    // as with "seed", whose upper bound is the largest uint32.
    std::int64_t value = 0;
    if (!Integer(object, key, least, most, what, value, why))
        return false;
    out = static_cast<T>(value);
    return true;
}

// Reads the action at `index`, counted from 1 in the reasons. `tickRate` has to be the mix's own,
// already checked, since it sets the latest tick allowed: at 240 ticks a second, 3600 * 240 =
// 864000.
bool ReadAction(const json& a, std::size_t index, int tickRate, MixAction& action, std::string& why) {
    const std::string what = fmt::format("action {0}", index + 1);
    if (!a.is_object())
        return Refuse(why, what + " is not an object");
    action = MixAction{};
    auto kind = a.find("do");
    if (kind == a.end() || !kind->is_string())
        return Refuse(why, what + " says nothing to \"do\"");
    const std::string name = kind->get<std::string>();
    const auto* found = std::find_if(std::begin(KINDS), std::end(KINDS),
                                     [&](MixAction::Kind k) { return name == MixAction::Name(k); });
    if (found == std::end(KINDS))
        return Refuse(
            why, fmt::format("{0} does \"{1}\", which a mix cannot do", what, platform::CleanName(name, 40)));
    action.kind = *found;
    // A tick beyond an hour is a file from nowhere: nothing the game records gets there.
    const auto maxTick = static_cast<std::int64_t>(MixFile::MAX_SECONDS * tickRate);
    // This look only gives a far tick a clearer reason; a missing, negative or fractional one goes
    // on to Integer below, which refuses it. The parser holds a non-negative number as unsigned,
    // and one past int64 could turn negative if read as signed, hence the two comparisons.
    auto tick = a.find("tick");
    if (tick != a.end() && tick->is_number_integer() &&
        (tick->is_number_unsigned() ? tick->get<std::uint64_t>() > static_cast<std::uint64_t>(maxTick)
                                    : tick->get<std::int64_t>() > maxTick)) {
        return Refuse(
            why, fmt::format("{0} is timed in the far future (tick {1}; a mix lasts at most an hour)", what,
                             tick->dump()));
    }
    if (!Integer(a, "tick", 0, maxTick, what, action.tick, why))
        return false;
    switch (action.kind) {
        case MixAction::Kind::DROP:
            if (!IntegerAs(a, "icon", 1, MixFile::MAX_ICON_ID, what, action.icon, why))
                return false;
            [[fallthrough]];
        case MixAction::Kind::STOP:
        case MixAction::Kind::MUTE:
        case MixAction::Kind::UNMUTE:
        case MixAction::Kind::SOLO:
            return IntegerAs(a, "guy", 1, MixFile::MAX_GUYS, what, action.guy, why);
        // These two act on no one character, so `guy` stays 0 and ToJson leaves it out again.
        case MixAction::Kind::UNSOLO:
        case MixAction::Kind::END:
            break;
    }
    return true;
}

// An optional true or false: a missing field counts as false, while 0, 1 or "true" is refused
// rather than converted.
bool Flag(const json& object, const char* key, const std::string& what, bool& out, std::string& why) {
    auto it = object.find(key);
    out = false;
    if (it == object.end())
        return true;
    if (!it->is_boolean())
        return Refuse(why, fmt::format("{0}: \"{1}\" is not true or false", what, key));
    out = it->get<bool>();
    return true;
}

// The chain stops at the first field that fails, so `why` keeps that field's reason. Whether the
// loop fits the rhythm is left to ReadStart.
bool ReadPerformer(const json& p, const std::string& who, MixPerformer& performer, std::string& why) {
    if (!p.is_object())
        return Refuse(why, who + " is not an object");
    return IntegerAs(p, "guy", 1, MixFile::MAX_GUYS, who, performer.guy, why) &&
           IntegerAs(p, "icon", 1, MixFile::MAX_ICON_ID, who, performer.icon, why) &&
           IntegerAs(p, "loop", 0, 2, who, performer.loop, why) &&
           Flag(p, "muted", who, performer.muted, why);
}

// A mix without a "start" is no error and leaves `start` empty. "loopTick" is read before the
// performers, since whether one may be singing depends on it.
bool ReadStart(const json& doc, int tickRate, MixStart& start, std::string& why) {
    start = MixStart{};
    auto it = doc.find("start");
    if (it == doc.end())
        return true;
    const std::string what = "the mix's start";
    if (!it->is_object())
        return Refuse(why, what + " is not an object");
    const json& s = *it;
    // A loop of an hour is far beyond any stage's: a tick past it is a file from nowhere.
    const auto maxTick = static_cast<std::int64_t>(MixFile::MAX_SECONDS * tickRate);
    // Integer refuses a missing field, so contains() is what makes these optional: without
    // "loopTick" the value stays -1, which means the rhythm was not running.
    if (s.contains("loopTick") && !Integer(s, "loopTick", 0, maxTick, what, start.loopTick, why))
        return false;
    if (s.contains("solo") && !IntegerAs(s, "solo", 0, MixFile::MAX_GUYS, what, start.solo, why))
        return false;
    // A "bonus" makes "bonusTick" required, even when the bonus is 0; a "bonusTick" alone is
    // ignored.
    if (s.contains("bonus") && (!IntegerAs(s, "bonus", 0, MixFile::MAX_ICON_ID, what, start.bonus, why) ||
                                !Integer(s, "bonusTick", 0, maxTick, what, start.bonusTick, why)))
        return false;
    auto performers = s.find("performers");
    if (performers == s.end())
        return true;
    if (!performers->is_array())
        return Refuse(why, what + ": \"performers\" is not a list");
    if (performers->size() > static_cast<std::size_t>(MixFile::MAX_GUYS))
        return Refuse(why, fmt::format("{0} has {1} performers; a stage has at most {2} characters", what,
                                       performers->size(), MixFile::MAX_GUYS));
    for (std::size_t i = 0; i < performers->size(); ++i) {
        const std::string who = fmt::format("performer {0} of the mix's start", i + 1);
        MixPerformer performer;
        if (!ReadPerformer((*performers)[i], who, performer, why))
            return false;
        // Characters must be distinct: with performers on 3, 5 and 3, the third is refused.
        for (const MixPerformer& other : start.performers)
            if (other.guy == performer.guy)
                return Refuse(
                    why, fmt::format("{0} stands on character {1}, as another does", who, performer.guy));
        // Loop 1 or 2 means the performer was singing, and that needs a position in the rhythm; 0,
        // still waiting, is accepted without one.
        if (performer.loop > 0 && start.loopTick < 0)
            return Refuse(why, who + " sings with no rhythm running (no \"loopTick\")");
        start.performers.push_back(performer);
    }
    return true;
}

// `mix` is changed only after every check has passed. mix.stage must already be read, because a
// pack's mix has to name stage 0.
bool ReadPack(const json& pack, MixFile& mix, std::string& why) {
    // The contains() checks come first because indexing a const json by a key it lacks is
    // undefined.
    if (!pack.is_object() || !pack.contains("id") || !pack["id"].is_string() || !pack.contains("version") ||
        !pack["version"].is_string())
        return Refuse(why, "its \"pack\" is not an id and a version");
    const std::string id = pack["id"].get<std::string>();
    const std::string version = pack["version"].get<std::string>();
    // Compared with the packs the game finds, and shown: whole, on one line, or refused.
    if (id.empty() || id.size() > MixFile::MAX_PACK_NAME || version.size() > MixFile::MAX_PACK_NAME ||
        platform::CleanName(id, MixFile::MAX_PACK_NAME) != id ||
        platform::CleanName(version, MixFile::MAX_PACK_NAME) != version)
        return Refuse(why, "its \"pack\" has an id or a version no pack has");
    if (mix.stage != 0)
        return Refuse(
            why, fmt::format("it names a stage pack and stage {0} (a pack's mix names stage 0)", mix.stage));
    mix.packId = id;
    mix.packVersion = version;
    return true;
}

// Holds the list to the rules the rest relies on: ticks never go back, and one END stands last, so
// LengthTicks can take the last action's tick as the length.
bool ReadActions(const json& doc, MixFile& mix, std::string& why) {
    auto actions = doc.find("actions");
    if (actions == doc.end() || !actions->is_array())
        return Refuse(why, "it has no list of \"actions\"");
    if (actions->empty() || !(*actions)[actions->size() - 1].is_object())
        return Refuse(why, "its actions do not finish with an \"end\"");
    std::string last;
    if (!platform::ValueOr((*actions)[actions->size() - 1], "do", std::string(), last, why))
        return false;
    if (last != "end")
        return Refuse(why, "its actions do not finish with an \"end\"");
    mix.actions.reserve(actions->size());
    for (std::size_t i = 0; i < actions->size(); ++i) {
        MixAction action;
        if (!ReadAction((*actions)[i], i, mix.tickRate, action, why))
            return false;
        // Equal ticks are allowed and keep the file's order; only a step back is refused, such as
        // tick 480 followed by 479.
        if (!mix.actions.empty() && action.tick < mix.actions.back().tick)
            return Refuse(
                why, fmt::format("its actions are out of order: action {0} at tick {1} comes after tick {2}",
                                 i + 1, action.tick, mix.actions.back().tick));
        if (action.kind == MixAction::Kind::END && i + 1 != actions->size())
            return Refuse(why, fmt::format("action {0} ends the mix before its last action", i + 1));
        mix.actions.push_back(action);
    }
    return true;
}

// The stage the mix names: one of ours, or a pack's.
bool ReadStage(const json& doc, std::span<const int> stages, MixFile& mix, std::string& why) {
    const std::string top = "the mix";
    // Any int is accepted here, because the right number depends on "pack": 0 with a pack, one of
    // `stages` without.
    if (!IntegerAs(doc, "stage", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), top,
                   mix.stage, why))
        return false;
    if (auto pack = doc.find("pack"); pack != doc.end())
        return ReadPack(*pack, mix, why);
    if (std::find(stages.begin(), stages.end(), mix.stage) != stages.end())
        return true;
    std::string known;
    // Joins the numbers as a sentence would: stages 1, 2 and 3 give "1, 2 and 3", and two stages
    // give "1 and 2".
    for (std::size_t i = 0; i < stages.size(); ++i)
        known += (i == 0 ? "" : i + 1 == stages.size() ? " and " : ", ") + std::to_string(stages[i]);
    return Refuse(why, fmt::format("it names an unknown stage {0} (the stages are {1})", mix.stage, known));
}

// `mix` may be half filled when this returns false; Parse throws it away then. The game's name and
// the version are settled first, so that a foreign file or a newer format is refused as such and
// not for some later field.
bool ReadMix(const std::string& text, std::span<const int> stages, MixFile& mix, std::string& why) {
    json doc;
    std::string notJson;
    if (!platform::ParseJson(text, doc, notJson))
        // The library's message says where; its first words say what.
        return Refuse(why, fmt::format("it is not JSON ({0})", notJson.substr(0, 160)));
    std::string game;
    if (doc.is_object() && !platform::ValueOr(doc, "game", std::string(), game, why))
        return false;
    if (!doc.is_object() || game != GAME)
        return Refuse(why, "it is not a Quibblo mix (no \"game\": \"Quibblo\")");
    const std::string top = "the mix";
    // The upper bound is the largest int and not VERSION, so that format 3 reaches the clearer
    // reason below.
    std::int64_t version = 0;
    if (!Integer(doc, "version", 1, std::numeric_limits<int>::max(), top, version, why))
        return false;
    if (version > MixFile::VERSION)
        return Refuse(why, fmt::format("it was made by a newer Quibblo (mix format {0}; this one reads {1})",
                                       version, MixFile::VERSION));
    if (!ReadStage(doc, stages, mix, why))
        return false;
    // A "stageName", "name" or "created" that is missing or not a string is passed over, unlike
    // the numbers, and the field keeps its empty default.
    if (auto name = doc.find("stageName"); name != doc.end() && name->is_string())
        mix.stageName = platform::CleanName(name->get<std::string>(), 80);
    if (auto name = doc.find("name"); name != doc.end() && name->is_string())
        mix.name = platform::CleanName(name->get<std::string>(), MixFile::MAX_NAME);
    // The order counts: "lead" may be at most one second of ticks, so the tick rate is read before
    // it. A tick rate of at least 1 also keeps LengthSeconds from dividing by zero.
    if (!IntegerAs(doc, "seed", 0, std::numeric_limits<std::uint32_t>::max(), top, mix.seed, why) ||
        !IntegerAs(doc, "tickRate", 1, 100000, top, mix.tickRate, why) ||
        !IntegerAs(doc, "lead", 1, mix.tickRate, top, mix.lead, why))
        return false;
    if (doc.contains("horrorGuy") &&
        !IntegerAs(doc, "horrorGuy", 1, MixFile::MAX_GUYS, top, mix.horrorGuy, why))
        return false;
    if (auto created = doc.find("created"); created != doc.end() && created->is_string())
        mix.created = platform::CleanName(created->get<std::string>(), 40);
    return ReadStart(doc, mix.tickRate, mix.start, why) && ReadActions(doc, mix, why);
}

}  // namespace

// These words are part of the file format, so changing one makes mixes that hold the old word
// unreadable. The return after the switch is for a value outside the enum.
const char* MixAction::Name(Kind kind) {
    switch (kind) {
        case Kind::DROP:
            return "drop";
        case Kind::STOP:
            return "stop";
        case Kind::MUTE:
            return "mute";
        case Kind::UNMUTE:
            return "unmute";
        case Kind::SOLO:
            return "solo";
        case Kind::UNSOLO:
            return "unsolo";
        case Kind::END:
            return "end";
    }
    return "end";
}

std::optional<MixFile> MixFile::Parse(const std::string& text, std::span<const int> stages,
                                      std::string& error) {
    MixFile mix;
    if (!ReadMix(text, stages, mix, error))
        return std::nullopt;
    return mix;
}

// Each check prepares the next: the path must exist, be a regular file and be small enough before
// its contents are read. Links are followed, so a link to a regular file is accepted.
std::optional<MixFile> MixFile::Load(const fs::path& path, std::span<const int> stages, std::string& error) {
    auto refuse = [&](const std::string& reason) {
        error = fmt::format("Cannot play the mix {0}: {1}", path.string(), reason);
        return std::nullopt;
    };
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status))
        return refuse("there is no such file");
    // Without this a named pipe could leave the read below waiting for a writer.
    if (!fs::is_regular_file(status))
        return refuse("it is not a file");
    const std::uintmax_t bytes = fs::file_size(path, ec);
    if (ec)
        return refuse("it cannot be read (" + ec.message() + ")");
    if (bytes > MAX_FILE_BYTES)
        return refuse(
            fmt::format("it is {0:.1f} MB; a mix file is at most 1 MB", static_cast<double>(bytes) / 1e6));
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof())
        return refuse("it cannot be read");
    std::string reason;
    std::optional<MixFile> mix = Parse(text.str(), stages, reason);
    if (!mix)
        return refuse(reason);
    return mix;
}

// The reader's defaults stand for the fields left out. json keeps its keys sorted, so the order of
// the assignments does not show in the file.
std::string MixFile::ToJson() const {
    json doc = json::object();
    doc["game"] = GAME;
    doc["version"] = VERSION;
    doc["stage"] = stage;
    doc["stageName"] = stageName;
    if (!name.empty())
        doc["name"] = name;
    if (!packId.empty())
        doc["pack"] = {{"id", packId}, {"version", packVersion}};
    doc["seed"] = seed;
    if (horrorGuy > 0)
        doc["horrorGuy"] = horrorGuy;
    doc["tickRate"] = tickRate;
    doc["created"] = created;
    doc["lead"] = lead;
    // A start without performers is not written at all, whatever its other fields hold. Inside it
    // a loopTick of -1 is left out, because the reader refuses a negative one.
    if (!start.Empty()) {
        json s = json::object();
        if (start.loopTick >= 0)
            s["loopTick"] = start.loopTick;
        if (start.solo > 0)
            s["solo"] = start.solo;
        if (start.bonus > 0) {
            s["bonus"] = start.bonus;
            s["bonusTick"] = start.bonusTick;
        }
        json performers = json::array();
        for (const MixPerformer& p : start.performers)
            performers.push_back({{"guy", p.guy}, {"icon", p.icon}, {"loop", p.loop}, {"muted", p.muted}});
        s["performers"] = std::move(performers);
        doc["start"] = std::move(s);
    }
    // One action a line: a mix stays readable, and a few kilobytes for many minutes.
    std::string out = doc.dump(1, ' ');
    // An indented dump() would spread each action over several lines, so the document is dumped
    // without them, its closing brace and the white space before it are cut off, and the list is
    // added by hand. The object is never empty, so the comma that follows is always needed.
    out.erase(out.rfind('}'));
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    out += ",\n \"actions\": [\n";
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const MixAction& a = actions[i];
        // Without an indent dump() gives one line, such as
        // {"do":"drop","guy":3,"icon":1,"tick":0}.
        json line = {{"tick", a.tick}, {"do", MixAction::Name(a.kind)}};
        if (a.kind == MixAction::Kind::DROP)
            line["icon"] = a.icon;
        if (a.guy > 0)
            line["guy"] = a.guy;
        out += "  " + line.dump() + (i + 1 < actions.size() ? ",\n" : "\n");
    }
    out += " ]\n}\n";
    return out;
}

bool MixFile::Save(const fs::path& path, std::string& error) const {
    std::string reason;
    if (platform::FileReplacer::Write(path, ToJson(), reason))
        return true;
    error = fmt::format("Cannot save the mix {0}: {1}", path.string(), reason);
    return false;
}

}  // namespace quibblo
