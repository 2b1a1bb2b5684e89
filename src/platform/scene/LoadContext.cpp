/*
 * Turns faults met while reading a JSON file into counted lines and gives loaders checked access
 * to its values. Error goes through FileError; FileError and Warning both count first and then
 * hand the line to Send, which picks the sink, silence or the log. ReadText needs no context and
 * logs directly, so its failure appears in no count. Work queued with Defer waits in the context
 * until RunDeferred is given the finished root.
 */
#include "platform/scene/LoadContext.h"

#include "platform/core/Log.h"
#include "platform/scene/Assets.h"
#include "platform/scene/JsonText.h"

namespace platform {

LoadContext::LoadContext(std::string file, Assets* assets, bool quiet)
    : file(std::move(file)), assets(assets), quiet(quiet) {
    // The parameter hides the member and has been moved from by now, so the prefix must come from
    // this->file.
    linePrefix = this->file + ": ";
}

bool LoadContext::ReadText(const std::string& path, std::string& text) {
    if (ReadTextFile(path, text))
        return true;
    Log::Error(path + ": cannot be read");
    return false;
}

bool LoadContext::Parse(std::string_view text, nlohmann::json& out, int maxDepth) {
    std::string why;
    if (maxDepth <= 0) {
        if (ParseJson(text, out, why))
            return true;
        FileError("does not parse: " + why);
        return false;
    }
    bool tooDeep = false;
    auto bounded = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        // The outermost value starts at depth 0. With maxDepth 2, "[[1]]" starts arrays at 0 and 1
        // and passes; a third array inside would start at 2 and set tooDeep.
        if (depth >= maxDepth && (event == nlohmann::json::parse_event_t::object_start ||
                                  event == nlohmann::json::parse_event_t::array_start))
            tooDeep = true;
        return !tooDeep;
    };
    // The callback keeps nothing deeper than the limit; the parser still reads to the end.
    if (!ParseJson(text, out, why, bounded)) {
        FileError("does not parse: " + why);
        return false;
    }
    if (tooDeep) {
        // Drops whatever was built before the limit was reached, so no partial document is left in
        // out.
        out = nullptr;
        FileError("does not parse: it is nested more than " + std::to_string(maxDepth) + " levels deep");
        return false;
    }
    return true;
}

void LoadContext::Error(std::string_view place, std::string_view message) {
    FileError(std::string(place.empty() ? "/" : place) + ": " + std::string(message));
}

void LoadContext::FileError(std::string_view message) {
    ++errors;
    Send(true, linePrefix + std::string(message));
}

void LoadContext::Warning(std::string_view place, std::string_view message) {
    ++warnings;
    Send(false, linePrefix + std::string(place.empty() ? "/" : place) + ": " + std::string(message));
}

void LoadContext::Send(bool isError, const std::string& line) {
    // The sink is asked before quiet, so a quiet context that has a sink still delivers its lines.
    if (lineSink)
        lineSink(isError, line);
    else if (quiet)
        return;
    else if (isError)
        Log::Error(line);
    else
        Log::Warning(line);
}

const nlohmann::json* LoadContext::Required(const nlohmann::json& object, std::string_view key,
                                            std::string_view place) {
    auto it = object.find(key);
    if (it == object.end()) {
        Error(Join(place, key), "missing");
        return nullptr;
    }
    return &*it;
}

std::string LoadContext::Join(std::string_view place, std::string_view key) {
    if (place.empty())
        return std::string(key);
    if (place == "/")
        return "/" + std::string(key);
    return std::string(place) + "/" + std::string(key);
}

const nlohmann::json* LoadContext::List(const nlohmann::json& object, std::string_view key,
                                        std::string_view place, std::string_view message) {
    auto it = object.find(key);
    if (it == object.end())
        return nullptr;
    if (!it->is_array()) {
        Error(Join(place, key), message);
        return nullptr;
    }
    return &*it;
}

void LoadContext::RunDeferred(GameObject& root) {
    // A queued function must not call Defer on this context: that would grow the vector being
    // walked.
    for (auto& fn : fixups)
        fn(root);
    fixups.clear();
}

}  // namespace platform
