/*
 * Turns the text of pack.json into a PackManifest, or into error lines and no manifest. Read stops
 * at once on a fault of size, syntax or format; after that its helpers carry on past a fault, so
 * that one run reports as much as it can, and the error count decides at the end. The helpers
 * share one LoadContext, which passes its lines on to the report. Groups have to be read before
 * performers, because a performer finds its group by name among those already in the manifest.
 */
#include "packs/PackManifest.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "packs/PackReport.h"
#include "platform/core/Log.h"
#include "platform/core/NameText.h"
#include "platform/files/SafePath.h"
#include "platform/scene/LoadContext.h"
#include "platform/scene/Reflector.h"

namespace quibblo {

namespace {

using nlohmann::json;
using platform::LoadContext;

// Counts the bytes that do not continue a character (continuation bytes are 10xxxxxx in binary).
// An "é" is C3 A9: C3 counts, A9 does not, so its length is 1 and accented names are not cut
// short.
std::size_t Utf8Length(const std::string& s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80)
            ++n;
    return n;
}

// A line of text shown to players (a name): a string of 1 to MAX_NAME_LENGTH characters, no control
// characters; bidirectional controls left out.
bool ReadName(LoadContext& ctx, const json& object, std::string_view key, std::string_view place,
              std::string& out) {
    const json* v = ctx.Required(object, key, place);
    if (!v)
        return false;
    const std::string at = LoadContext::Join(place, key);
    if (!v->is_string()) {
        ctx.Error(at, "expected a text");
        return false;
    }
    const std::string given = v->get<std::string>();
    // Whatever else would break its line or turn it around is left out (CleanName), a control character
    // refused as before.
    std::string text = platform::CleanName(given, given.size());
    std::string problem;
    if (text.empty())
        problem = "is empty";
    else if (Utf8Length(text) > PackManifest::MAX_NAME_LENGTH)
        problem = "is longer than " + std::to_string(PackManifest::MAX_NAME_LENGTH) + " characters";
    // Looks at the text as given, since the cleaned one may no longer hold the character, and runs
    // last, so this message replaces the other two. Without the cast, bytes from 0x80 up would be
    // negative where char is signed and be taken for control characters.
    for (char c : given)
        if (static_cast<unsigned char>(c) < 0x20)
            problem = "holds a control character";
    if (!problem.empty()) {
        ctx.Error(at, "\"" + platform::Abridged(given) + "\" " + problem);
        return false;
    }
    out = std::move(text);
    return true;
}

bool ReadNumber(LoadContext& ctx, const json& object, std::string_view key, std::string_view place,
                double least, double most, bool whole, double& out) {
    const json* v = ctx.Required(object, key, place);
    if (!v)
        return false;
    const std::string range = fmt::format(" from {0} to {1}", least, most);
    // A whole number has to be written as one: 8.0 is a float to the JSON library and is refused.
    if (!(whole ? v->is_number_integer() : v->is_number())) {
        ctx.Error(LoadContext::Join(place, key),
                  (whole ? "expected a whole number" : "expected a number") + range);
        return false;
    }
    // Set before the range is checked, so after a false return out may hold a number that is out
    // of range; callers must go by the result.
    out = v->get<double>();
    if (!(out >= least && out <= most)) {
        ctx.Error(LoadContext::Join(place, key), v->dump() + " is out of range: expected" + range);
        return false;
    }
    return true;
}

// A path of the pack, from a value: a string that stays inside the pack by its spelling.
bool ReadPathValue(LoadContext& ctx, const json& v, const std::string& at, std::string& out) {
    if (!v.is_string()) {
        ctx.Error(at, "expected a path inside the pack");
        return false;
    }
    std::string path = v.get<std::string>();
    // Problem gives an empty text for a good path, else the words that end the error line. On a
    // fault out keeps what it had.
    if (std::string problem = platform::SafePath::Problem(path); !problem.empty()) {
        ctx.Error(at, "\"" + platform::Abridged(path) + "\" " + problem);
        return false;
    }
    out = std::move(path);
    return true;
}

bool ReadPath(LoadContext& ctx, const json& object, std::string_view key, std::string_view place,
              std::string& out) {
    const json* v = ctx.Required(object, key, place);
    return v && ReadPathValue(ctx, *v, LoadContext::Join(place, key), out);
}

// A missing key is no fault and leaves out as it was, which is how the manifest's default colours
// survive. Where a colour is a must, the caller asks Required first.
void ReadColour(LoadContext& ctx, const json& object, std::string_view key, std::string_view place,
                platform::Color& out) {
    auto it = object.find(key);
    if (it == object.end())
        return;
    std::string why;
    if (!platform::reflect::Read(*it, out, why))
        ctx.Error(LoadContext::Join(place, key), why);
}

// A list at object[key] of least to most elements; null after an error line otherwise.
const json* ReadList(LoadContext& ctx, const json& object, std::string_view key, std::string_view place,
                     std::size_t least, std::size_t most, std::string_view what) {
    const json* list = ctx.Required(object, key, place);
    if (!list)
        return nullptr;
    const std::string at = LoadContext::Join(place, key);
    if (!list->is_array()) {
        ctx.Error(at, "expected a list of " + std::string(what));
        return nullptr;
    }
    // Three loops where two are needed give "3 loop files: expected 2"; 25 performers give "25
    // performers: expected from 1 to 20". The caller then reads no element of the list.
    if (list->size() < least || list->size() > most) {
        ctx.Error(at, std::to_string(list->size()) + " " + std::string(what) + ": expected " +
                          (least == most ? std::to_string(least)
                                         : "from " + std::to_string(least) + " to " + std::to_string(most)));
        return nullptr;
    }
    return list;
}

void ReadHeader(LoadContext& ctx, const json& j, PackManifest& m) {
    ReadName(ctx, j, "name", "", m.name);
    ReadName(ctx, j, "author", "", m.author);
    double tempo = 0, beats = 0;
    // Both are read, so that both are reported.
    const bool hasTempo =
        ReadNumber(ctx, j, "tempo", "", PackManifest::MIN_TEMPO, PackManifest::MAX_TEMPO, false, tempo);
    const bool hasBeats =
        ReadNumber(ctx, j, "beatsPerLoop", "", PackManifest::MIN_BEATS, PackManifest::MAX_BEATS, true, beats);
    // A missing tempo stays 0 and LoopSeconds divides by it, so the loop's length is checked only
    // when both numbers are good. Each may be in range and the loop still not: 1 beat at 240 bpm
    // lasts 0.25 s and 64 beats at 40 bpm last 96 s, both refused, while 16 beats at 120 bpm last
    // 8 s and pass.
    const bool timed = hasTempo && hasBeats;
    m.tempo = static_cast<float>(tempo);
    m.beatsPerLoop = static_cast<int>(beats);
    if (timed && (m.LoopSeconds() < PackManifest::MIN_LOOP_SECONDS ||
                  m.LoopSeconds() > PackManifest::MAX_LOOP_SECONDS))
        ctx.Error(
            "beatsPerLoop",
            fmt::format("a loop of {0} beats at {1} bpm lasts {2:.2f} s: a loop lasts from {3} to {4} s",
                        m.beatsPerLoop, m.tempo, m.LoopSeconds(), PackManifest::MIN_LOOP_SECONDS,
                        PackManifest::MAX_LOOP_SECONDS));
}

void ReadLook(LoadContext& ctx, const json& j, PackManifest& m) {
    // The colours may be left out, and so may each of the three; groups, backgrounds and idle may
    // not.
    if (auto colours = j.find("colours"); colours != j.end()) {
        if (!colours->is_object()) {
            ctx.Error("colours", "expected an object");
        } else {
            ctx.ReportUnknownFields(*colours, {"bar", "icon", "iconUsed"}, "colours");
            ReadColour(ctx, *colours, "bar", "colours", m.barColour);
            ReadColour(ctx, *colours, "icon", "colours", m.iconColour);
            ReadColour(ctx, *colours, "iconUsed", "colours", m.iconUsedColour);
        }
    }
    if (const json* groups = ReadList(ctx, j, "groups", "", 1, PackManifest::MAX_GROUPS, "groups")) {
        ctx.ForEachObject(*groups, "groups", "expected a group {\"name\", \"colour\"}",
                          [&](const json& g, const std::string& at) {
                              ctx.ReportUnknownFields(g, {"name", "colour"}, at);
                              PackManifest::Group group;
                              // ReadColour says nothing of a missing colour, so it is asked for
                              // here.
                              if (!ctx.Required(g, "colour", at))
                                  return;
                              ReadColour(ctx, g, "colour", at, group.colour);
                              if (!ReadName(ctx, g, "name", at, group.name))
                                  return;
                              // Names must differ because performers refer to groups by name. The
                              // second group is still added: the error alone refuses the pack.
                              for (const PackManifest::Group& other : m.groups)
                                  if (other.name == group.name)
                                      ctx.Error(
                                          LoadContext::Join(at, "name"),
                                          "\"" + platform::Abridged(group.name) + "\" names two groups");
                              m.groups.push_back(std::move(group));
                          });
    }
    if (const json* backgrounds =
            ReadList(ctx, j, "backgrounds", "", 1, PackManifest::MAX_BACKGROUNDS, "pictures")) {
        for (std::size_t i = 0; i < backgrounds->size(); ++i) {
            std::string path;
            if (ReadPathValue(ctx, (*backgrounds)[i], "backgrounds/" + std::to_string(i), path))
                m.backgrounds.push_back(std::move(path));
        }
    }
    ReadPath(ctx, j, "idle", "", m.idle);
}

void ReadPerformer(LoadContext& ctx, const json& p, const std::string& at, PackManifest& m) {
    ctx.ReportUnknownFields(p, {"name", "group", "loops", "art", "icon"}, at);
    PackManifest::Performer performer;
    // Joined with &= and not &&, which would skip the later reads after the first fault and leave
    // their errors for the author's next try.
    bool whole = ReadName(ctx, p, "name", at, performer.name);
    whole &= ReadPath(ctx, p, "art", at, performer.art);
    whole &= ReadPath(ctx, p, "icon", at, performer.icon);
    if (const json* loops = ReadList(ctx, p, "loops", at, 2, 2, "loop files")) {
        for (std::size_t k = 0; k < 2; ++k)
            whole &= ReadPathValue(ctx, (*loops)[k], at + "/loops/" + std::to_string(k), performer.loops[k]);
    } else {
        whole = false;
    }
    if (const json* group = ctx.Required(p, "group", at)) {
        const std::string field = LoadContext::Join(at, "group");
        // A value that is not a string becomes "", which matches no group, since ReadName lets no
        // empty name through.
        const std::string name = group->is_string() ? group->get<std::string>() : "";
        std::size_t index = 0;
        while (index < m.groups.size() && m.groups[index].name != name)
            ++index;
        // Counts the performers taken into this group so far; the one being read is not among
        // them.
        std::size_t members = 0;
        for (const PackManifest::Performer& other : m.performers)
            members += other.group == index;
        if (!group->is_string()) {
            ctx.Error(field, "expected the name of one of the groups");
        } else if (index == m.groups.size()) {
            // With no groups at all, reading them has given its error already, and a line for each
            // performer would only repeat it.
            if (!m.groups.empty())
                ctx.Error(field, "\"" + platform::Abridged(name) + "\" is not one of the groups");
        } else if (members == PackManifest::PERFORMERS_PER_GROUP) {
            ctx.Error(field, "\"" + platform::Abridged(name) + "\" has " +
                                 std::to_string(PackManifest::PERFORMERS_PER_GROUP) + " performers already");
        }
        // For an unknown group this is one past the last index. It goes no further, because Read
        // returns no manifest after an error; PackStageBuilder indexes arrays with it unchecked.
        performer.group = index;
    }
    // One with a bad name or path is left out, so while there are errors the places in
    // m.performers may differ from those in the file.
    if (whole)
        m.performers.push_back(std::move(performer));
}

}  // namespace

// An empty field names the performer as a whole: "performers/3", with no slash at the end.
std::string PackManifest::PerformerField(std::size_t performer, std::string_view field) {
    return "performers/" + std::to_string(performer) + (field.empty() ? "" : "/") + std::string(field);
}

std::optional<PackManifest> PackManifest::Read(std::string_view text, PackReport& report) {
    LoadContext ctx(FILE_NAME, nullptr);
    ctx.SendLinesTo([&report](bool isError, const std::string& line) { report.Add(isError, line); });
    ctx.WarnOfUnknownFields();
    // Comes before the parse, so that a huge text costs no more than this comparison.
    if (text.size() > MAX_FILE_BYTES) {
        ctx.FileError("is larger than " + std::to_string(MAX_FILE_BYTES / 1024) + " KB");
        return std::nullopt;
    }
    json j;
    if (!ctx.Parse(text, j, MAX_DEPTH))
        return std::nullopt;
    if (!j.is_object()) {
        ctx.FileError("expected an object at the top");
        return std::nullopt;
    }
    const json* format = ctx.Required(j, "format", "");
    if (!format)
        return std::nullopt;
    if (!format->is_number_integer()) {
        ctx.Error("format", "expected a whole number, " + std::to_string(FORMAT) + " for this game");
        return std::nullopt;
    }
    // Compared as long long: 4294967297 cut down to a 32-bit int would be 1 and pass for this
    // format. Only a higher number gets the hint to update; format 0 does not.
    if (format->get<long long>() != FORMAT) {
        // Another format may mean anything by its fields: none of them is read.
        ctx.Error("format",
                  fmt::format("{0} is not the format this game reads ({1}){2}", format->dump(), FORMAT,
                              format->get<long long>() > FORMAT ? ": update the game" : ""));
        return std::nullopt;
    }
    ctx.ReportUnknownFields(j,
                            {"format", "name", "author", "tempo", "beatsPerLoop", "colours", "groups",
                             "backgrounds", "idle", "performers"},
                            "");
    PackManifest m;
    ReadHeader(ctx, j, m);
    ReadLook(ctx, j, m);
    // Too many performers is one fault, not a thousand.
    if (const json* performers = ReadList(ctx, j, "performers", "", 1, MAX_PERFORMERS, "performers"))
        ctx.ForEachObject(*performers, "performers", "expected a performer",
                          [&](const json& p, const std::string& at) { ReadPerformer(ctx, p, at, m); });
    // Until here m may hold defaults, lists with gaps and group indices past the end. Dropping it
    // on a single error is what lets users of a manifest rely on its ranges without checking them
    // again.
    if (ctx.ErrorCount() > 0)
        return std::nullopt;
    return m;
}

}  // namespace quibblo
