// The helpers every JSON loader reads its file with: each fault is one error line that names the file and
// the place in it, and the walk goes on past it unless the loader refuses the file at its first fault.
#include "platform/scene/LoadContext.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

// A malformed literal throws here, so a typo in a case fails the test instead of passing for a
// fault the context should report.
nlohmann::json Json(const char* text) {
    return nlohmann::json::parse(text);
}

// Covers the shapes an error line can take: with a place, without one, under a prefix of the
// loader's own, and counted but not logged.
TEST(LoadContext, ErrorLinesNameTheFileAndThePlace) {
    LogCapture log;
    LoadContext context("anim/guy.json", nullptr);
    nlohmann::json out;
    // The text stops after a colon. Parse returns false and logs the fault itself, so this is the
    // first of the four errors counted below.
    EXPECT_FALSE(context.Parse("{ \"states\": ", out));
    // An empty place means the top of the file and is printed as "/", whereas FileError leaves the
    // place out altogether.
    context.Error("", "expected a controller");
    context.Error("states/1/clip", "cannot load the clip");
    context.FileError("expected an object at the top");
    const std::vector<std::string> lines = log.Texts(LogLevel::ERROR);
    ASSERT_EQ(lines.size(), 4u);
    // Only the start is compared, because what follows is the JSON parser's own wording.
    EXPECT_EQ(lines[0].rfind("anim/guy.json: does not parse: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "anim/guy.json: /: expected a controller");
    EXPECT_EQ(lines[2], "anim/guy.json: states/1/clip: cannot load the clip");
    EXPECT_EQ(lines[3], "anim/guy.json: expected an object at the top");
    EXPECT_EQ(context.ErrorCount(), 4);

    LoadContext mixer("audio/mixer.json", nullptr);
    // The prefix replaces the whole "file: " start of the line, so the file's name appears only
    // because the prefix spells it out.
    mixer.SetLinePrefix("AudioMixer => cannot load \"audio/mixer.json\": ");
    mixer.Error("groups", "a group has no name");
    EXPECT_EQ(log.Texts(LogLevel::ERROR).back(),
              "AudioMixer => cannot load \"audio/mixer.json\": groups: a group has no name");

    // The third argument makes the context quiet. The log stays at five lines, four from the first
    // context and one from the mixer, while this context's own count still rises to 1.
    LoadContext quiet("templates/a.json", nullptr, true);
    quiet.Error("/rect", "unknown rect field");
    EXPECT_EQ(log.Texts(LogLevel::ERROR).size(), 5u) << "a quiet context only counts";
    EXPECT_EQ(quiet.ErrorCount(), 1);
}

// A missing file, and a folder where a file was named (a template's path cut short): one line, no throw.
TEST(LoadContext, AFileThatCannotBeReadIsOneLineNamingIt) {
    platform::test::TempFolder folder("read-text");
    // The folder exists, and on Linux opening one for reading can succeed with only the read
    // failing, so it tests more than the missing file does.
    const std::string paths[] = {"/no/such/folder/clip.json", folder.Path().string()};
    for (const std::string& path : paths) {
        LogCapture log;
        std::string text;
        EXPECT_FALSE(LoadContext::ReadText(path, text));
        EXPECT_EQ(log.Texts(LogLevel::ERROR), std::vector<std::string>{path + ": cannot be read"});
    }
}

TEST(LoadContext, UnknownFieldsAreReportedAtTheirPlace) {
    struct Case {
        const char* what;
        const char* json;
        // Joined to the key with one slash: "" gives "stats", "/" gives "/chlidren" without
        // doubling the slash, and "transitions/3" gives "transitions/3/kids".
        const char* place;
        // In key order, not file order: nlohmann::json sorts an object's keys, so "kids" comes
        // before "nmae" although it is written after it.
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"the top level", R"({"states": [], "stats": 1})", "", {"f.json: stats: unknown field"}},
        {"a template's root", R"({"name": "A", "chlidren": []})", "/", {"f.json: /chlidren: unknown field"}},
        {"below",
         R"({"name": "A", "nmae": 1, "kids": 2})",
         "transitions/3",
         {"f.json: transitions/3/kids: unknown field", "f.json: transitions/3/nmae: unknown field"}},
        {"nothing unknown", R"({"name": "A"})", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        LoadContext context("f.json", nullptr);
        // The result is true only when nothing unknown was found, so it must agree with the
        // expected lines being empty.
        EXPECT_EQ(context.ReportUnknownFields(Json(c.json), {"name", "states", "children"}, c.place),
                  c.lines.empty());
        EXPECT_EQ(log.Texts(LogLevel::ERROR), c.lines);
    }
    // Names the loader collected at run time, with a message of its own.
    LogCapture log;
    LoadContext context("f.json", nullptr);
    const std::vector<std::string> known = {"type", "count"};
    context.ReportUnknownFields(Json(R"({"type": "Probe", "cuont": 1})"), known, "/components/0",
                                "unknown field of Probe");
    EXPECT_EQ(log.Texts(LogLevel::ERROR),
              std::vector<std::string>{"f.json: /components/0/cuont: unknown field of Probe"});
}

TEST(LoadContext, ListsAreWalkedObjectByObjectWithTheirPlaces) {
    LogCapture log;
    LoadContext context("f.json", nullptr);
    const nlohmann::json json = Json(R"({"states": [{"name": "A"}, 3, {"name": "B"}], "tracks": {}})");
    // Absent and wrongly typed lists both return null; only the logged line tells them apart.
    EXPECT_EQ(context.List(json, "transitions", ""), nullptr) << "an absent list is no fault";
    EXPECT_EQ(context.List(json, "tracks", "states/0/clip", "expected a list of tracks"), nullptr);
    const nlohmann::json* states = context.List(json, "states", "");
    ASSERT_NE(states, nullptr);
    std::vector<std::string> seen;
    // This callback returns nothing, so it cannot refuse an element. The walk passes over the 3,
    // reports it, and returns false at the end. Places keep the index in the file, so "B" is
    // states/2, not states/1.
    EXPECT_FALSE(context.ForEachObject(*states, "states", "expected a state",
                                       [&](const nlohmann::json& s, const std::string& place) {
                                           seen.push_back(place + "=" + s["name"].get<std::string>());
                                       }));
    EXPECT_EQ(seen, (std::vector<std::string>{"states/0=A", "states/2=B"})) << "the rest is still read";
    EXPECT_EQ(log.Texts(LogLevel::ERROR),
              (std::vector<std::string>{"f.json: states/0/clip/tracks: expected a list of tracks",
                                        "f.json: states/1: expected a state"}));
    EXPECT_TRUE(context.ForEachObject(Json(R"([{}, {}])"), "/children", "expected an object",
                                      [](const nlohmann::json&, const std::string&) {}));
}

TEST(LoadContext, AWalkThatRefusesTheFileStopsAtItsFirstFault) {
    struct Case {
        const char* what;
        const char* list;
        std::vector<std::string> visited;
        // What ForEachObject should return: true only if the walk reached the end without a fault.
        bool whole;
        std::size_t lines;
    };
    // A refusal by the reader logs nothing from the walk, hence 0 lines. In the last case the 3
    // logs one line and ends the walk, so the 4 adds no second line.
    const Case cases[] = {
        {"every element good", R"([{"ok": true}, {"ok": true}])", {"g/0", "g/1"}, true, 0},
        {"the reader refuses one",
         R"([{"ok": true}, {"ok": false}, {"ok": true}])",
         {"g/0", "g/1"},
         false,
         0},
        {"an element that is no object", R"([{"ok": true}, 3, 4, {"ok": true}])", {"g/0"}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        LoadContext context("f.json", nullptr);
        std::vector<std::string> visited;
        // A callback that returns bool makes the walk stop at the first fault, including an
        // element that is no object.
        EXPECT_EQ(context.ForEachObject(Json(c.list), "g", "a group must be an object",
                                        [&](const nlohmann::json& g, const std::string& place) {
                                            // Noted before the answer is given, so the refused
                                            // element g/1 is among those visited.
                                            visited.push_back(place);
                                            return g["ok"].get<bool>();
                                        }),
                  c.whole);
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(log.Texts(LogLevel::ERROR).size(), c.lines);
    }
}

}  // namespace
