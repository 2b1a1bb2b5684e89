// The script parser: what it accepts, and the line it names when it does not.
#include <gtest/gtest.h>

#include "platform/app/Script.h"

using namespace platform;
using Kind = ScriptCommand::Kind;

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
        "quit\n";
    ScriptError error;
    auto commands = Script::Parse(text, error);
    ASSERT_TRUE(commands) << error.Describe("s");
    ASSERT_EQ(commands->size(), 11u);
    const auto& c = *commands;
    EXPECT_EQ(c[0].kind, Kind::WAIT);
    EXPECT_DOUBLE_EQ(c[0].seconds, 1.5);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[1].frames, 12);
    EXPECT_EQ(c[3].kind, Kind::MOVE);
    EXPECT_FLOAT_EQ(c[3].x, 11.5f);
    EXPECT_EQ(c[5].name, "IdleGuy 2");
    EXPECT_EQ(c[6].name, "LoopIcon 3");
    EXPECT_EQ(c[6].target, "IdleGuy 5");
    EXPECT_DOUBLE_EQ(c[6].seconds, 0.5);
    EXPECT_DOUBLE_EQ(c[7].seconds, 0.3) << "the default drag time";
    EXPECT_EQ(c[8].kind, Kind::SWIPE);
    EXPECT_FLOAT_EQ(c[8].y, -120);
    EXPECT_EQ(c[9].name, "out.png");
    EXPECT_EQ(c[10].kind, Kind::QUIT);
    EXPECT_EQ(c[10].line, 13);
}

TEST(ScriptTest, NamesTheLineOfTheFirstError) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"wait 1\njump 3\n", 2, "unknown command \"jump\""},
        {"wait\n", 1, "expected: wait SECONDS"},
        {"wait soon\n", 1, "expected seconds, not \"soon\""},
        {"wait -1\n", 1, "expected seconds, not \"-1\""},
        {"frames 2.5\n", 1, "expected a number of ticks, not \"2.5\""},
        {"press 10\n", 1, "expected: press X Y"},
        {"press ten 20\n", 1, "expected: press X Y"},
        {"# ok\n\ntap \"IdleGuy 2\n", 3, "a name in quotes is not closed"},
        {"drag A\n", 1, "expected: drag NAME1 NAME2 [SECONDS]"},
        {"drag A B C D\n", 1, "expected: drag NAME1 NAME2 [SECONDS]"},
        {"swipe A 1\n", 1, "expected: swipe NAME DX DY"},
        {"quit now\n", 1, "expected: quit"},
        {"screenshot\n", 1, "expected: screenshot FILE"},
    };
    for (const Case& c : cases) {
        ScriptError error;
        EXPECT_FALSE(Script::Parse(c.text, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
    }
    ScriptError e{7, "unknown command \"x\""};
    EXPECT_EQ(e.Describe("play.txt"), "play.txt:7: unknown command \"x\"");
}
