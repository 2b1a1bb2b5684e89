// The script reader: what it accepts, and the line it names when it does not.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/app/Script.h"
#include "platform/app/ScriptRunner.h"

using namespace platform;
using Kind = ScriptCommand::Kind;

namespace {
// A step of 1/100 s, so that seconds read as whole ticks.
constexpr double TICK = 0.01;
}  // namespace

TEST(ScriptTest, ParsesEveryCommand) {
    const char* text =
        "# a comment\n"
        "wait 1.5\n"
        "frames 12   # trailing comment\n"
        "\n"
        "press 10 20\nmove 11.5 21\nrelease 12 22\n"
        "tap \"IdleGuy 2\"\n"
        "drag \"LoopIcon 3\" \"IdleGuy 5\" 0.5\n"
        "drag A B\n"
        "swipe \"Beatboxer 2\" 0 -120\n"
        "screenshot out.png\n"
        "hold \"MuteBadge 3\" 0.6\n"
        "quit";
    ScriptError error;
    auto script = Script::Parse(text, TICK, error);
    // The script can be dereferenced below only if parsing succeeded, so a failure ends the test
    // here and prints the reader's own message.
    ASSERT_TRUE(script) << error.Describe("s");
    const auto& c = script->Commands();
    // A wrong count must stop the test, since the checks below index up to c[11].
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(c[0].kind, Kind::WAIT);
    // Durations are stored in ticks, rounded from seconds by the step passed to Parse: 1.5 s /
    // 0.01 s = 150.
    EXPECT_EQ(c[0].ticks, 150);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[1].ticks, 12);
    EXPECT_EQ(c[3].kind, Kind::MOVE);
    EXPECT_FLOAT_EQ(c[3].x, 11.5f);
    EXPECT_EQ(script->Name(c[5].name), "IdleGuy 2");
    // A drag has two names: where it starts is in name, where it ends in target. Names are looked
    // up through the script, because the command holds a reference to the text and not the text
    // itself.
    EXPECT_EQ(script->Name(c[6].name), "LoopIcon 3");
    EXPECT_EQ(script->Name(c[6].target), "IdleGuy 5");
    EXPECT_EQ(c[6].ticks, 50);
    EXPECT_EQ(c[7].ticks, 30) << "the default drag time, 0.3 s";
    EXPECT_EQ(c[8].kind, Kind::SWIPE);
    // For a swipe, x and y hold the distance to travel, DX and DY, where press and move keep a
    // position there.
    EXPECT_FLOAT_EQ(c[8].y, -120);
    EXPECT_EQ(c[8].ticks, 10) << "a swipe takes 0.1 s";
    EXPECT_EQ(script->Name(c[9].name), "out.png");
    EXPECT_EQ(c[10].kind, Kind::HOLD);
    EXPECT_EQ(script->Name(c[10].name), "MuteBadge 3");
    EXPECT_EQ(c[10].ticks, 60);
    EXPECT_EQ(c[11].kind, Kind::QUIT);
    EXPECT_EQ(c[11].line, 14) << "a last line without a line break counts";
}

// The largest accepted values, next to the refused ones in the following test. A day is 86400 s /
// 0.01 s = 8640000 ticks, so the last tick count allowed is 8639999, whether given as seconds or
// as frames. Pixel values may equal the limit of 1000000 on either side.
TEST(ScriptTest, TakesEveryNumberUpToItsLimit) {
    ScriptError error;
    auto script = Script::Parse(
        "wait 86399.99\nframes 8639999\ndrag A B 0\npress -1000000 1000000\nswipe A 1e6 -1e6\n", TICK, error);
    ASSERT_TRUE(script) << error.Describe("s");
    const auto& c = script->Commands();
    // 0.01 has no exact binary form, so the division may land slightly beside a whole number; the
    // count must still be exact.
    EXPECT_EQ(c[0].ticks, 8639999);
    EXPECT_EQ(c[1].ticks, 8639999);
    // Zero seconds is a valid drag time and must not be replaced by the default of 30 ticks.
    EXPECT_EQ(c[2].ticks, 0);
    EXPECT_FLOAT_EQ(c[3].x, -1e6f);
    EXPECT_FLOAT_EQ(c[4].y, -1e6f);
}

TEST(ScriptTest, NamesTheLineOfTheFirstError) {
    struct Case {
        std::string text;
        int line;
        std::string message;
    };
    const std::string longName(100000, 'x');
    const Case cases[] = {
        {"wait 1\njump 3\n", 2, "unknown command \"jump\""},
        {"wait\n", 1, "expected: wait SECONDS"},
        {"wait soon\n", 1, "expected seconds, not \"soon\""},
        {"wait -1\n", 1, "expected seconds, not \"-1\""},
        // Not numbers at all, though the number reader takes them.
        {"wait nan\n", 1, "expected seconds, not \"nan\""},
        {"wait inf\n", 1, "expected seconds, not \"inf\""},
        // A day or more would hang the run, and overflowed into no wait at all.
        {"wait 1e300\n", 1, "expected less than a day (86400 seconds), not \"1e300\""},
        {"wait 86400\n", 1, "expected less than a day (86400 seconds), not \"86400\""},
        {"frames 2.5\n", 1, "expected a number of ticks, not \"2.5\""},
        {"frames 8640000\n", 1, "expected fewer ticks than a day of game time (8640000), not \"8640000\""},
        {"frames 99999999999999999999\n", 1, "expected a number of ticks, not \"99999999999999999999\""},
        {"press 10\n", 1, "expected: press X Y"},
        {"press ten 20\n", 1, "expected: press X Y"},
        {"move nan 20\n", 1, "expected: move X Y"},
        {"release 0 1e39\n", 1, "expected pixels within 1000000 of the screen, not \"1e39\""},
        {"# ok\n\ntap \"IdleGuy 2\n", 3, "a name in quotes is not closed"},
        {"drag A\n", 1, "expected: drag NAME1 NAME2 [SECONDS]"},
        {"drag A B C D\n", 1, "expected: drag NAME1 NAME2 [SECONDS]"},
        {"drag A B 1e300\n", 1, "expected less than a day (86400 seconds), not \"1e300\""},
        {"drag A B nan\n", 1, "expected seconds, not \"nan\""},
        {"swipe A 1\n", 1, "expected: swipe NAME DX DY"},
        {"hold A\n", 1, "expected: hold NAME SECONDS"},
        {"swipe A 0 -1e300\n", 1, "expected pixels within 1000000 of the screen, not \"-1e300\""},
        {"quit now\n", 1, "expected: quit"},
        {"screenshot\n", 1, "expected: screenshot FILE"},
        // Long names are quoted in short; a line too long to be a command is refused unread.
        {"wait 1\n" + std::string(3000, 'j') + "\n", 2,
         "unknown command \"" + std::string(60, 'j') + "...\""},
        {"wait 1\ntap \"" + longName + "\"\n", 2, "the line is longer than 4096 characters"},
    };
    for (const Case& c : cases) {
        ScriptError error;
        // The text is cut to 80 characters in failure output because one row holds a
        // 100000-character name.
        EXPECT_FALSE(Script::Parse(c.text, TICK, error)) << c.text.substr(0, 80);
        EXPECT_EQ(error.line, c.line) << c.text.substr(0, 80);
        EXPECT_EQ(error.message, c.message) << c.text.substr(0, 80);
    }
    ScriptError e{7, "unknown command \"x\""};
    EXPECT_EQ(e.Describe("play.txt"), "play.txt:7: unknown command \"x\"");
}

TEST(ScriptTest, ALongScriptKeepsEachNameOnce) {
    // Read from a stream a line at a time, never held as one text.
    std::stringstream in;
    for (int i = 0; i < 100000; ++i)
        in << "drag \"LoopIcon 3\" \"IdleGuy " << (i % 7 + 1) << "\"\n# a comment, read and dropped\n";
    ScriptError error;
    auto script = Script::Read(in, TICK, error);
    ASSERT_TRUE(script) << error.Describe("s");
    EXPECT_EQ(script->Commands().size(), 100000u);
    EXPECT_EQ(script->NameCount(), 1u + 1u + 7u) << "the empty name, the icon, seven characters";
    EXPECT_EQ(script->Commands().back().line, 199999);
    EXPECT_EQ(script->Name(script->Commands().back().target), "IdleGuy 5");
}

// "key NAME": the keys a player has for keyboard play, either case for letters; a key goes down, and up
// on the next tick, through the runner's key hook, and the next command waits for it.
TEST(ScriptTest, KeysAreNamedAsOnTheKeyboardAndComeUpATickAfterTheyGoDown) {
    ScriptError error;
    auto script =
        Script::Parse("key Tab\nkey Return\nkey a\nkey 7\nkey Escape\nkey Space\nkey Left\n", TICK, error);
    ASSERT_TRUE(script) << error.Describe("s");
    const auto& c = script->Commands();
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[0].kind, Kind::KEY);
    // A key command has no duration, so its ticks field carries the key code instead, hence the
    // cast.
    EXPECT_EQ(static_cast<KeyCode>(c[0].ticks), KeyCode::TAB);
    EXPECT_EQ(static_cast<KeyCode>(c[2].ticks), KeyCode::A);
    EXPECT_EQ(static_cast<KeyCode>(c[3].ticks), KeyCode::NUM_7);
    EXPECT_EQ(static_cast<KeyCode>(c[6].ticks), KeyCode::LEFT);

    // Named keys are matched with their exact case: "tab" is refused although "Tab" is accepted
    // above.
    for (const char* bad : {"key\n", "key Tab Tab\n", "key Jump\n", "key tab\n", "key *\n"}) {
        ScriptError e;
        EXPECT_FALSE(Script::Parse(bad, TICK, e)) << bad;
        EXPECT_EQ(e.line, 1) << bad;
    }
    ScriptError e;
    Script::Parse("key Jump\n", TICK, e);
    EXPECT_EQ(
        e.message,
        "no key named \"Jump\" (Tab, Return, Escape, Space, Left, Right, Up, Down, a letter or a digit)");

    std::vector<std::string> heard;
    int tick = 0;
    ScriptRunner::Hooks hooks;
    // The hook captures tick and heard by reference, so it records the tick at the moment of the
    // call. Both are declared before the runner and therefore outlive it.
    hooks.key = [&](KeyCode key, bool down) {
        heard.push_back(std::to_string(tick) + (down ? " down " : " up ") +
                        std::to_string(static_cast<int>(key)));
    };
    auto two = Script::Parse("key Tab\nkey Return\n", TICK, error);
    ASSERT_TRUE(two);
    ScriptRunner runner(std::move(*two), "s", hooks);
    // The limit of five ticks ends the loop even if the runner fails to finish; the script itself
    // needs three, 0 to 2.
    for (; tick < 5 && !runner.Finished(); ++tick) {
        ASSERT_TRUE(runner.BeforeTick());
        runner.AfterTick();
    }
    const std::string tab = std::to_string(static_cast<int>(KeyCode::TAB));
    const std::string ret = std::to_string(static_cast<int>(KeyCode::RETURN));
    // Tab goes down in tick 0 and comes up in tick 1. Return goes down in that same tick, after
    // Tab's release, so the order within a tick matters as well as the tick numbers.
    EXPECT_EQ(heard,
              (std::vector<std::string>{"0 down " + tab, "1 up " + tab, "1 down " + ret, "2 up " + ret}));
}
