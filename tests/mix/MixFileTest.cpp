// A mix file is outside input: a player's own, one copied from a friend, or any file at all. Every bad
// one is refused whole with a reason that names what is wrong; a good one comes back as it was written.
#include "mix/MixFile.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/Files.h"
#include "support/TempFolder.h"
#include "support/Throws.h"

namespace {

namespace fs = std::filesystem;
using quibblo::MixAction;
using quibblo::MixFile;

// The gap at 3 gives the table a stage that lies between known ones and is still refused, and the
// message has to list these three.
constexpr std::array<int, 3> STAGES{1, 2, 4};

// A good mix's head, to which each bad case adds or changes one thing.
std::string Mix(const std::string& head, const std::string& actions) {
    // The head goes in after a comma and before one, so it must hold at least one member and carry
    // no comma at its ends. The actions may be empty, which gives an empty list. Cases about the
    // game's name or the version write their whole text instead.
    return R"({"game": "Quibblo", "version": 1, )" + head + R"(, "actions": [)" + actions + "]}";
}
// A lead of 96 ticks at 240 a second is 0.4 seconds. This string and the next must stay above
// BAD_MIXES: objects in one source file are initialised in the order they are defined, and the
// table is built from both.
const std::string HEAD = R"("stage": 1, "seed": 7, "tickRate": 240, "lead": 96)";
// The smallest useful mix: one drop, then an end at tick 960, which is 960 / 240 = 4 seconds in.
const std::string ACTIONS = R"({"tick": 0, "do": "drop", "icon": 1, "guy": 3}, {"tick": 960, "do": "end"})";

// The label names the case in a failure, the text is the whole file, and the error is a part that
// the message must contain, so wording around it can change freely.
struct BadMix {
    const char* what;
    std::string text;
    const char* error;
};

// Many cases sit one step past a limit: 4294967296 is 2 to the 32nd, a lead of 241 is one tick
// over a second, and a loopTick of 864001 is one over 240 * 3600 ticks, an hour. The tick
// 18446744073709551615 fits an unsigned 64-bit number but no signed one. Cutting at 60 characters
// ends the text inside the "tickRate" key. Messages count actions and performers from 1, so
// "action 2" is the second in the list.
const BadMix BAD_MIXES[] = {
    {"not JSON", "this is not a mix", "it is not JSON ("},
    {"JSON cut short", Mix(HEAD, ACTIONS).substr(0, 60), "it is not JSON ("},
    {"another program's JSON", R"({"tracks": []})", "it is not a Quibblo mix"},
    {"a list", "[1, 2, 3]", "it is not a Quibblo mix"},
    {"a newer format", R"({"game": "Quibblo", "version": 3})",
     "it was made by a newer Quibblo (mix format 3"},
    {"an unknown stage", Mix(R"("stage": 3, "seed": 7, "tickRate": 240, "lead": 96)", ACTIONS),
     "it names an unknown stage 3 (the stages are 1, 2 and 4)"},
    {"a stage that is text", Mix(R"("stage": "one", "seed": 7, "tickRate": 240, "lead": 96)", ACTIONS),
     "the mix: \"stage\" is not a whole number"},
    {"no seed", Mix(R"("stage": 1, "tickRate": 240, "lead": 96)", ACTIONS), "the mix has no \"seed\""},
    {"a seed beyond 32 bits", Mix(R"("stage": 1, "seed": 4294967296, "tickRate": 240, "lead": 96)", ACTIONS),
     "\"seed\" is 4294967296, not from 0 to 4294967295"},
    {"a lead past a second", Mix(R"("stage": 1, "seed": 7, "tickRate": 240, "lead": 241)", ACTIONS),
     "\"lead\" is 241, not from 1 to 240"},
    {"no actions", Mix(HEAD, ""), "its actions do not finish with an \"end\""},
    {"no end", Mix(HEAD, R"({"tick": 0, "do": "drop", "icon": 1, "guy": 3})"),
     "its actions do not finish with an \"end\""},
    {"actions out of order",
     Mix(HEAD, R"({"tick": 480, "do": "drop", "icon": 1, "guy": 3}, {"tick": 240, "do": "stop", "guy": 3},
                  {"tick": 960, "do": "end"})"),
     "its actions are out of order: action 2 at tick 240 comes after tick 480"},
    {"an end before the last action",
     Mix(HEAD, R"({"tick": 0, "do": "end"}, {"tick": 10, "do": "drop", "icon": 1, "guy": 3},
                  {"tick": 960, "do": "end"})"),
     "action 1 ends the mix before its last action"},
    {"a timestamp in the far future",
     Mix(HEAD, R"({"tick": 0, "do": "drop", "icon": 1, "guy": 3}, {"tick": 99999999999, "do": "end"})"),
     "action 2 is timed in the far future (tick 99999999999; a mix lasts at most an hour)"},
    {"a timestamp past any integer",
     Mix(HEAD,
         R"({"tick": 0, "do": "drop", "icon": 1, "guy": 3}, {"tick": 18446744073709551615, "do": "end"})"),
     "action 2 is timed in the far future"},
    {"a negative tick",
     Mix(HEAD, R"({"tick": -5, "do": "drop", "icon": 1, "guy": 3}, {"tick": 960, "do": "end"})"),
     "action 1: \"tick\" is -5, not from 0 to 864000"},
    {"an action it cannot do", Mix(HEAD, R"({"tick": 0, "do": "dance"}, {"tick": 960, "do": "end"})"),
     "action 1 does \"dance\", which a mix cannot do"},
    {"a drop without a character",
     Mix(HEAD, R"({"tick": 0, "do": "drop", "icon": 1}, {"tick": 960, "do": "end"})"),
     "action 1 has no \"guy\""},
    {"an icon beyond any loop bar",
     Mix(HEAD, R"({"tick": 0, "do": "drop", "icon": 5000, "guy": 1}, {"tick": 960, "do": "end"})"),
     "action 1: \"icon\" is 5000, not from 1 to 999"},
    {"character 0", Mix(HEAD, R"({"tick": 0, "do": "mute", "guy": 0}, {"tick": 960, "do": "end"})"),
     "action 1: \"guy\" is 0, not from 1 to 64"},
    {"a pack that is a word",
     Mix(R"("stage": 0, "seed": 7, "tickRate": 240, "lead": 96, "pack": "cove")", ACTIONS),
     "its \"pack\" is not an id and a version"},
    {"a pack's id that leads elsewhere",
     Mix(R"("stage": 0, "seed": 7, "tickRate": 240, "lead": 96, "pack": {"id": "cove\n\u202e", "version": "1"})",
         ACTIONS),
     "its \"pack\" has an id or a version no pack has"},
    {"a pack and one of our stages",
     Mix(HEAD + R"(, "pack": {"id": "coral-cove", "version": "2b6931db97f76b6a"})", ACTIONS),
     "it names a stage pack and stage 1 (a pack's mix names stage 0)"},
    {"stage 0 without a pack", Mix(R"("stage": 0, "seed": 7, "tickRate": 240, "lead": 96)", ACTIONS),
     "it names an unknown stage 0"},
    {"a start that is a list", Mix(HEAD + R"(, "start": [])", ACTIONS), "the mix's start is not an object"},
    {"a start's performers that are not a list",
     Mix(HEAD + R"(, "start": {"loopTick": 5, "performers": 3})", ACTIONS), "\"performers\" is not a list"},
    {"a standing performer on no character",
     Mix(HEAD + R"(, "start": {"loopTick": 5, "performers": [{"icon": 1, "loop": 1}]})", ACTIONS),
     "performer 1 of the mix's start has no \"guy\""},
    {"a third loop",
     Mix(HEAD + R"(, "start": {"loopTick": 5, "performers": [{"guy": 1, "icon": 1, "loop": 3}]})", ACTIONS),
     "performer 1 of the mix's start: \"loop\" is 3, not from 0 to 2"},
    {"two performers on one character",
     Mix(HEAD + R"(, "start": {"loopTick": 5, "performers": [{"guy": 1, "icon": 1, "loop": 1},
                                                             {"guy": 1, "icon": 2, "loop": 1}]})",
         ACTIONS),
     "performer 2 of the mix's start stands on character 1, as another does"},
    {"a performer singing with no rhythm",
     Mix(HEAD + R"(, "start": {"performers": [{"guy": 1, "icon": 1, "loop": 2}]})", ACTIONS),
     "performer 1 of the mix's start sings with no rhythm running"},
    {"a loop timed beyond an hour", Mix(HEAD + R"(, "start": {"loopTick": 864001})", ACTIONS),
     "the mix's start: \"loopTick\" is 864001, not from 0 to 864000"},
    // Of the wrong type where the reader looks before it asks: refused as the JSON reader would have it.
    {"a game that is a number", R"({"game": 5, "version": 1})",
     "[json.exception.type_error.302] type must be string, but is number"},
    {"a last action whose deed is a number", Mix(HEAD, R"({"tick": 0, "do": 7})"),
     "[json.exception.type_error.302] type must be string, but is number"},
    {"a mute that is a word",
     Mix(HEAD +
             R"(, "start": {"loopTick": 5, "performers": [{"guy": 1, "icon": 1, "loop": 1, "muted": "yes"}]})",
         ACTIONS),
     "performer 1 of the mix's start: \"muted\" is not true or false"},
};

// For tests that need real files. The path is copied from the folder object, so it has to be
// declared after it, and whatever is written goes away with the folder.
class MixFileFolder : public ::testing::Test {
protected:
    fs::path Write(const std::string& name, const std::string& text) { return folder.Write(name, text); }
    platform::test::TempFolder folder{"mixfile"};
    const fs::path dir = folder.Path();
};

TEST(MixFile, EveryBadMixIsRefusedWithItsReason) {
    for (const BadMix& bad : BAD_MIXES) {
        // Adds the case's label to any failure inside this pass, since the checks below are the
        // same lines for the whole table.
        SCOPED_TRACE(bad.what);
        std::string error;
        // Without a throw: the page has no exceptions, and one there would stop it, caught or not.
        const std::size_t throws = platform::test::ThrowsSoFar();
        // The refusal is an empty result together with a filled error, so both halves are checked.
        EXPECT_FALSE(MixFile::Parse(bad.text, STAGES, error).has_value());
        // The count also shows an exception that Parse threw and caught itself, which its return
        // value would hide.
        EXPECT_EQ(platform::test::ThrowsSoFar(), throws);
        // A search rather than an equality, as the expected texts are parts: "it is not JSON ("
        // stops where the JSON reader's own detail begins.
        EXPECT_NE(error.find(bad.error), std::string::npos) << error;
    }
}

// The stage's name and the date come from the file and are drawn in "My mixes" and put into a song's file
// name: they come back on one line, reading one way, and cut between two characters.
TEST(MixFile, ItsNamesComeBackWholeOnOneLineAndReadingOneWay) {
    struct Case {
        const char* what;
        // Plain bytes here; the call to dump below turns them into a quoted and escaped JSON
        // string.
        std::string stageName;  // as JSON writes it
        std::string shown;
    };
    // The second name is 79 letters and a character of two bytes, 81 bytes in all. A cut at 80
    // would keep half of that character, so it goes whole and 79 bytes are left. A carriage return
    // and line feed together become one space. Direction marks and the escape byte vanish, while
    // the ordinary characters after them stay, hence "[2JSunset".
    const Case cases[] = {
        {"a plain name", "Sunset Hills", "Sunset Hills"},
        {"80 bytes ending inside a character", std::string(79, 'a') + "\u00e9", std::string(79, 'a')},
        {"a line break", "Sunset\r\nHills", "Sunset Hills"},
        {"a right-to-left override", "Sunset \u202eslliH", "Sunset slliH"},
        {"an isolate", "\u2067Sunset\u2069", "Sunset"},
        {"an escape sequence", "\x1b[2JSunset", "[2JSunset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Going through the JSON library escapes line breaks and control bytes, which may not
        // stand bare inside a JSON string.
        const nlohmann::json name = c.stageName;
        std::string error;
        // The date's escapes sit in a raw string, so C++ leaves them alone and the JSON reader
        // decodes them. The line break and the mark at its end must leave no trailing space
        // behind.
        const auto mix = MixFile::Parse(
            Mix(HEAD + R"(, "stageName": )" + name.dump() + R"(, "created": "2025-06-01\n\u202e")", ACTIONS),
            STAGES, error);
        // An assertion, because the next lines look inside the optional.
        ASSERT_TRUE(mix.has_value()) << error;
        EXPECT_EQ(mix->stageName, c.shown);
        EXPECT_EQ(mix->created, "2025-06-01");
    }
    // An unknown action's word is quoted in the message, so it gets the same cleaning: "da", a
    // line break, "nce" and an override come out as "da nce".
    std::string error;
    EXPECT_FALSE(MixFile::Parse(
        Mix(HEAD, R"({"tick": 0, "do": "da\nnce\u202e"}, {"tick": 960, "do": "end"})"), STAGES, error));
    EXPECT_NE(error.find("action 1 does \"da nce\", which"), std::string::npos) << error;
}

TEST_F(MixFileFolder, ALoadedFileIsRefusedWithItsNameBeforeItIsRead) {
    // One byte over the limit is the smallest file that is too big. Blanks are not JSON either, so
    // getting the size message shows that the size is judged before the text.
    std::string big(MixFile::MAX_FILE_BYTES + 1, ' ');
    // The two Write calls run while the array is being filled, so those files exist before the
    // loop starts. The folder itself serves as the path that exists but is no file.
    struct {
        fs::path path;
        const char* error;
    } cases[] = {
        {dir / "missing.json", "there is no such file"},
        {dir, "it is not a file"},
        {Write("huge.json", big), "it is 1.0 MB; a mix file is at most 1 MB"},
        {Write("garbage.json", "\x01\x02"), "it is not JSON ("},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(MixFile::Load(c.path, STAGES, error).has_value());
        // rfind with a start of 0 can match at the beginning alone, so this asks for the message
        // to open with the path, whichever check refused it.
        EXPECT_EQ(error.rfind("Cannot play the mix " + c.path.string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// One mix is saved three times under different names, gaining a start and then a pack on the way,
// and whatever was set earlier goes along into the later saves.
TEST_F(MixFileFolder, AMixSavedIsTheMixLoadedAndNoTemporaryIsLeft) {
    MixFile mix;
    mix.stage = 2;
    mix.stageName = "Moonlit Graves";
    // The largest seed that 32 bits hold, which a signed 32-bit reading would spoil. The lead of 1
    // further down is the lowest allowed.
    mix.seed = 4294967295u;
    mix.horrorGuy = 5;
    mix.lead = 1;
    mix.created = "2025-06-01T12:30:05Z";
    // The numbers after the kind are the icon and the character, with 0 where the action has none.
    // Every kind used in a mix here occurs, and two actions share tick 500: equal ticks are in
    // order, and the two must come back in the same sequence.
    mix.actions = {{0, MixAction::Kind::DROP, 3, 2},     {480, MixAction::Kind::MUTE, 0, 2},
                   {490, MixAction::Kind::SOLO, 0, 5},   {500, MixAction::Kind::UNSOLO, 0, 0},
                   {500, MixAction::Kind::UNMUTE, 0, 2}, {700, MixAction::Kind::STOP, 0, 2},
                   {9600, MixAction::Kind::END, 0, 0}};
    std::string error;
    ASSERT_TRUE(mix.Save(dir / "mix.json", error)) << error;
    EXPECT_TRUE(platform::test::TemporariesOf(dir / "mix.json").empty());
    // Load applies the same checks as for a stranger's file, so what Save writes has to pass them.
    std::optional<MixFile> back = MixFile::Load(dir / "mix.json", STAGES, error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(back->stage, 2);
    EXPECT_EQ(back->stageName, "Moonlit Graves");
    EXPECT_EQ(back->seed, 4294967295u);
    EXPECT_EQ(back->horrorGuy, 5);
    EXPECT_EQ(back->lead, 1);
    EXPECT_EQ(back->created, mix.created);
    EXPECT_EQ(back->actions, mix.actions);
    // The end's tick gives the length: 9600 / 240 = 40 seconds.
    EXPECT_DOUBLE_EQ(back->LengthSeconds(), 40.0);
    EXPECT_TRUE(back->start.Empty()) << "a recording begun on a silent stage opens with nobody";

    // Begun while performers sang: how the stage stood comes back as it was.
    mix.start.loopTick = 1201;
    // The three performers stand on different characters, cover loops 2, 1 and 0, and include a
    // muted one. A loopTick is set too, since performers who sing without one are refused.
    mix.start.performers = {{1, 1, 2, false}, {2, 11, 1, true}, {4, 6, 0, false}};
    mix.start.solo = 2;
    mix.start.bonus = 1;
    mix.start.bonusTick = 3500;
    ASSERT_TRUE(mix.Save(dir / "pressed.json", error)) << error;
    back = MixFile::Load(dir / "pressed.json", STAGES, error);
    ASSERT_TRUE(back.has_value()) << error;
    // One comparison covers the performers, the solo and the bonus along with the loop's tick.
    EXPECT_EQ(back->start, mix.start);

    // A stage pack's: it names the pack.
    mix.stage = 0;
    mix.packId = "coral-cove";
    mix.packVersion = "2b6931db97f76b6a";
    ASSERT_TRUE(mix.Save(dir / "pack.json", error)) << error;
    back = MixFile::Load(dir / "pack.json", STAGES, error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(back->stage, 0);
    EXPECT_EQ(back->packId, "coral-cove");
    EXPECT_EQ(back->packVersion, "2b6931db97f76b6a");
    // Looks at the raw JSON, so the number in the file itself is compared with the constant.
    EXPECT_EQ(nlohmann::json::parse(folder.Read("pressed.json"))["version"], MixFile::VERSION);
}

TEST_F(MixFileFolder, ASaveIntoAFolderThatIsNotThereLeavesNothing) {
    MixFile mix;
    // A lone end is enough of a mix to save, so the missing folder is what makes it fail.
    mix.actions = {{0, MixAction::Kind::END, 0, 0}};
    std::string error;
    EXPECT_FALSE(mix.Save(dir / "no" / "mix.json", error));
    EXPECT_EQ(error.rfind("Cannot save the mix " + (dir / "no" / "mix.json").string() + ": cannot create", 0),
              0u)
        << error;
    // Neither a temporary nor the missing "no" folder may have been made on the way.
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
