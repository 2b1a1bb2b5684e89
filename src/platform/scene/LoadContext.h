#pragma once
// LoadContext: what one load of a JSON asset knows (its file, the asset store, the errors so far and, for
// a template, the object paths to resolve once its tree is built), and the few helpers every JSON loader
// reads its file with, so that each reports a fault the same way and goes on:
//
//   std::string text;
//   if (!LoadContext::ReadText(fullPath, text))                    // "FILE: cannot be read"
//       return nullptr;
//   LoadContext context(fullPath, &assets);
//   nlohmann::json json;
//   if (!context.Parse(text, json))                                 // "FILE: does not parse: WHY"
//       return nullptr;
//   context.ReportUnknownFields(json, {"states", "transitions"}, ""); // "FILE: stats: unknown field"
//   if (const nlohmann::json* states = context.List(json, "states", ""))
//       context.ForEachObject(*states, "states", "expected a state", [&](auto& state, auto& place) { ... });
//
// A place is the path of keys and indices to the value at fault, "states/1/clip/tracks/0"; an error line
// reads "FILE: PLACE: MESSAGE", with "/" for the whole file. Templates and scenes write their places
// from the root, "/children/0/rect"; the other files without the leading slash.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

class Assets;
class GameObject;

class LoadContext {
public:
    /// A quiet context counts its errors without logging them (a build that only loads assets).
    LoadContext(std::string file, Assets* assets, bool quiet = false);

    /// ReadTextFile, or false after the line "PATH: cannot be read".
    static bool ReadText(const std::string& path, std::string& text);
    /// Parses text into out, or returns false after the line "FILE: does not parse: WHY". With maxDepth,
    /// text nested deeper than that many arrays and objects is refused the same way, before it is built.
    bool Parse(std::string_view text, nlohmann::json& out, int maxDepth = 0);

    /// Logs "FILE: PLACE: MESSAGE" as an error.
    void Error(std::string_view place, std::string_view message);
    /// Logs "FILE: MESSAGE" as an error: a fault of the file as a whole.
    void FileError(std::string_view message);
    /// Logs "FILE: PLACE: MESSAGE" as a warning: something the loader takes, but the author should hear of.
    void Warning(std::string_view place, std::string_view message);
    int ErrorCount() const { return errors; }
    int WarningCount() const { return warnings; }

    /// Where the lines go instead of the log: a checker that gathers them into a report of its own.
    using LineSink = std::function<void(bool isError, const std::string& line)>;
    void SendLinesTo(LineSink sink) { lineSink = std::move(sink); }
    /// Unknown keys are reported as warnings rather than errors (a format that may grow: a newer file
    /// still loads).
    void WarnOfUnknownFields() { unknownFieldsAreErrors = false; }
    /// Error lines begin with prefix instead of "FILE: " (a loader that keeps a wording of its own).
    void SetLinePrefix(std::string prefix) { linePrefix = std::move(prefix); }

    /// The place of key inside place: "states/1" + "clip"; a key of the top level ("" or, for a template,
    /// "/") is its own place ("clip", "/clip").
    static std::string Join(std::string_view place, std::string_view key);

    /// Reports each key of object that known does not hold as "PLACE/KEY: MESSAGE"; false when there was
    /// one. known is any list of names (an initializer list, a vector of strings).
    template <class Names>
    bool ReportUnknownFields(const nlohmann::json& object, const Names& known, std::string_view place,
                             std::string_view message = "unknown field");
    bool ReportUnknownFields(const nlohmann::json& object, std::initializer_list<std::string_view> known,
                             std::string_view place, std::string_view message = "unknown field") {
        return ReportUnknownFields<std::initializer_list<std::string_view>>(object, known, place, message);
    }

    /// The value at object[key]; null after "PLACE/KEY: missing" when the key is absent.
    const nlohmann::json* Required(const nlohmann::json& object, std::string_view key,
                                   std::string_view place);

    /// The array at object[key]; null when the key is absent, and after "PLACE/KEY: MESSAGE" when it holds
    /// something else.
    const nlohmann::json* List(const nlohmann::json& object, std::string_view key, std::string_view place,
                               std::string_view message = "expected a list");

    /// Calls fn(element, elementPlace) for each element of the array list, elementPlace being
    /// "LISTPLACE/N". An element that is not an object is reported as "LISTPLACE/N: EXPECTED" and left
    /// out. fn returns nothing, or a bool for a loader that refuses the file at its first fault: false
    /// stops the walk, and so does an element that is not an object. Returns false when an element was
    /// left out or the walk was stopped.
    template <class Fn>
    bool ForEachObject(const nlohmann::json& list, std::string_view listPlace, std::string_view expected,
                       Fn&& fn);

    const std::string& File() const { return file; }
    Assets* GetAssets() const { return assets; }
    bool IsQuiet() const { return quiet; }

    /// Runs fn once the whole tree is built, with the template's root; used to resolve object paths.
    void Defer(std::function<void(GameObject& root)> fn) { fixups.push_back(std::move(fn)); }
    void RunDeferred(GameObject& root);

private:
    std::string file;
    std::string linePrefix;
    Assets* assets;
    bool quiet;
    std::vector<std::function<void(GameObject&)>> fixups;
    LineSink lineSink;
    bool unknownFieldsAreErrors = true;
    int errors = 0;
    int warnings = 0;
    void Send(bool isError, const std::string& line);
};

template <class Names>
bool LoadContext::ReportUnknownFields(const nlohmann::json& object, const Names& known,
                                      std::string_view place, std::string_view message) {
    bool clean = true;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
            if (unknownFieldsAreErrors)
                Error(Join(place, it.key()), message);
            else
                Warning(Join(place, it.key()), message);
            clean = false;
        }
    }
    return clean;
}

template <class Fn>
bool LoadContext::ForEachObject(const nlohmann::json& list, std::string_view listPlace,
                                std::string_view expected, Fn&& fn) {
    using Result = std::invoke_result_t<Fn&, const nlohmann::json&, const std::string&>;
    constexpr bool stops = std::is_same_v<Result, bool>;
    bool whole = true;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string place = std::string(listPlace) + "/" + std::to_string(i);
        if (!list[i].is_object()) {
            Error(place, expected);
            if constexpr (stops)
                return false;
            whole = false;
            continue;
        }
        if constexpr (stops) {
            if (!fn(list[i], place))
                return false;
        } else {
            fn(list[i], place);
        }
    }
    return whole;
}

}  // namespace platform
