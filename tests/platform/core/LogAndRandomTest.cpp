// The log's file format and the shared random generator's ranges.
#include <gtest/gtest.h>

#include <set>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "support/LogCapture.h"

using namespace platform;

// Pins down the text form of log messages and the bounds of random draws. Messages are formatted
// from a level and a text, and a LogCapture placed ahead of the Log calls collects them for
// inspection. The random tests draw often enough to see both ends of a range, and show that
// building a World with a seed restarts the shared generator behind Random.
TEST(LogTest, FormatsOneLinePerMessage) {
    EXPECT_EQ(Log::FormatLine({LogLevel::INFO, "Drop Loop 3 to  guy 5"}), "[info] Drop Loop 3 to  guy 5");
    // A line break inside the text is written as a backslash and an n, which keeps one message on
    // one line of the log.
    EXPECT_EQ(Log::FormatLine({LogLevel::WARNING, "two\nlines"}), "[warning] two\\nlines");
    EXPECT_EQ(Log::FormatLine({LogLevel::ERROR, ""}), "[error] ");
}

TEST(LogTest, CapturesLevelsTextsAndContext) {
    World world;
    GameObject* context = world.CreateGameObject("ctx");
    LogCapture log;
    Log::Info("GameManager => StopAllLoops({0})", 2);
    Log::Warning("Trying to play a null clip", context);
    Log::Error("Cannot get the Beatbox Prefab with ID = {0}", 3);
    // The capture keeps messages in the order they were logged, so the indexes below match the
    // three calls above.
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[0].text, "GameManager => StopAllLoops(2)");
    EXPECT_EQ(log.lines[1].level, LogLevel::WARNING);
    EXPECT_EQ(log.lines[1].context, context);
    EXPECT_EQ(log.Texts(LogLevel::ERROR),
              std::vector<std::string>{"Cannot get the Beatbox Prefab with ID = 3"});
}

TEST(LogTest, AbridgedCutsLongTextBetweenCharacters) {
    EXPECT_EQ(Abridged("IdleGuy 2", 9), "IdleGuy 2");
    // The limit of 9 counts only the kept text: the three dots come on top of it.
    EXPECT_EQ(Abridged("IdleGuy 20", 9), "IdleGuy 2...");
    // With no limit given, 60 characters are kept and three dots added, which makes 63 however
    // long the text is.
    EXPECT_EQ(Abridged(std::string(100000000, 'x')).size(), 63u);
    // "\xc3\xa9" is one character: a cut never splits it.
    EXPECT_EQ(Abridged("\xc3\xa9\xc3\xa9\xc3\xa9", 3), "\xc3\xa9...");
    // The limit is in bytes: 4 bytes hold two of these two-byte characters, while a limit of 3 has
    // room for only one.
    EXPECT_EQ(Abridged("\xc3\xa9\xc3\xa9\xc3\xa9", 4), "\xc3\xa9\xc3\xa9...");
}

TEST(RandomTest, FloatRangesIncludeBothEndsAndIntRangesExcludeTheTop) {
    RandomGenerator g(1);
    std::set<int> ints;
    float lo = 1, hi = 0;
    for (int i = 0; i < 100000; ++i) {
        int v = g.Range(500, 550);
        ASSERT_GE(v, 500);
        ASSERT_LT(v, 550);
        ints.insert(v);
        float f = g.Range(2.0f, 10.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 10.0f);
        float u = g.Range(0.0f, 1.0f);
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    // With 100000 draws over 50 values, about 2000 fall on each, so a missing value points to the
    // range and not to bad luck.
    EXPECT_EQ(ints.size(), 50u) << "every value from 500 to 549";
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1 - 1e-4f);
    // An empty range gives back its lower bound, and a range one wide can only give that bound.
    EXPECT_EQ(g.Range(3, 3), 3);
    EXPECT_EQ(g.Range(0, 1), 0);
}

TEST(RandomTest, TheSameSeedGivesTheSameRun) {
    auto draws = [](std::uint64_t seed) {
        // Each call builds its own World, so the draws below start afresh from the given seed.
        World world({1.0 / 240, 24, seed});
        std::vector<int> v;
        for (int i = 0; i < 20; ++i)
            v.push_back(Random::Range(0, 1000));
        return v;
    };
    EXPECT_EQ(draws(42), draws(42));
    EXPECT_NE(draws(42), draws(43));
}
