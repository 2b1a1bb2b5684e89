// A whole mix played by a script on stage 1, headless, checked through the audio trace and the log:
// every performer starts on the boundaries of the one rhythm clock, alternating its two loops.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/GameRun.h"

namespace {

using platform::test::AudioTraceLine;

// Runs the program once from a script, then judges the run only by what it left behind. The
// fixture stores its player before the test body, so that is done before Play starts. The trace
// starts are grouped by performer and compared as exact sample numbers, and the log is then
// checked for the order of events.
class StageMixTest : public ::testing::Test {
protected:
    void SetUp() override { run.StoreReturningPlayer(); }
    platform::test::GameRun run{"mix"};
};

TEST_F(StageMixTest, PerformersJoinOnTheLoopBoundariesAndAlternateTheirLoops) {
    // Stage 1: 100 beats a minute, 16 beats a loop: 9.6 s, 460800 samples at 48 kHz.
    const long long LOOP = 460800;
    // The waits fix the counts checked below. The first performer starts at its drop and again
    // 9.6, 19.2 and 28.8 s later, four starts before the swipe. The second, dropped about a second
    // after it, comes in at 9.6 s and has three.
    const std::string script =
        "wait 1\n"
        "drag \"LoopIcon 1\" \"IdleGuy 2\"\n"
        "wait 1\n"
        "drag \"LoopIcon 11\" \"IdleGuy 5\"\n"
        "wait 28.8\n"  // three loops
        "swipe \"Beatboxer 2\" 0 -150\n"
        "wait 1\n"
        "tap StopAllLoopButton\n"
        "wait 2\n"
        "quit\n";
    ASSERT_EQ(run.Play(script, "--seed 1 --stage 1"), 0) << run.Output();

    std::map<std::string, std::vector<AudioTraceLine>> starts;
    for (const AudioTraceLine& t : run.AudioTrace())
        if (t.what == "start")
            starts[t.path.substr(t.path.rfind('/') + 1)].push_back(t);
    // A missing performer gives an empty list here, which the size checks turn into a plain
    // failure before anything is indexed. Adding the second key leaves the first reference valid,
    // as a map does not move its elements.
    const auto& first = starts["Beatboxer 2"];
    const auto& second = starts["Beatboxer 5"];
    ASSERT_GE(first.size(), 4u);
    ASSERT_GE(second.size(), 3u);

    EXPECT_EQ(second[0].sample, first[1].sample)
        << "the second performer waits for the first one's next loop";
    for (std::size_t i = 1; i < first.size(); ++i)
        EXPECT_EQ(first[i].sample - first[i - 1].sample, LOOP) << "loop " << i;
    for (std::size_t i = 1; i < second.size(); ++i)
        EXPECT_EQ(second[i].sample - second[i - 1].sample, LOOP) << "loop " << i;
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].clip, i % 2 == 0 ? "p01_loop1" : "p01_loop2");
    // Alternation is counted per performer, not by the clock: at the boundary where the first
    // plays its loop 2, the second begins with its own loop 1.
    for (std::size_t i = 0; i < second.size(); ++i)
        EXPECT_EQ(second[i].clip, i % 2 == 0 ? "p11_loop1" : "p11_loop2");

    // The log tells the same story, in order.
    const std::vector<std::string> expected = {
        "[info] GameManager => HandlePointerEnter_IdleGuy 2",
        "[info] Stage => HandleEndDrag_LoopIcon()",
        "[info] Drop Loop 1 to  guy 2",
        "[info] LoopIcon 1  =>  Disable()",
        "[info] GameManager => HandleBeatboxerReadyToPerform()",
        "[info] GameManager => HandlePointerEnter_IdleGuy 5",
        "[info] Drop Loop 11 to  guy 5",
        "[info] GameManager => HandleBeatboxerReadyToPerform()",
        "[info] Swipe down",
        "[info] Beatboxer() =>  StopPerforming()",
        "[info] Beatboxer() =>  StopPerforming() =>     Destroy(this.gameObject, 1f);",
        "[info] LoopIcon 1  =>  Enable()",
        "[info] RiseUp()2",
        "[info] GameManager => StopAllLoops(1)",
        "[info] GameManager => StopAllLoops 0",
        "[info] Beatboxer() =>  StopPerforming()",
        "[info] LoopIcon 11  =>  Enable()",
        "[info] RiseUp()5",
    };
    platform::test::ExpectInOrder(run.Log(), expected);
}

}  // namespace
