// The coalescing the settings' levels and the game's counters share: at most one write an interval, the
// first change after a quiet interval at once, and the last change always written, by its turn or when
// its owner goes.
#include "common/WriteCoalescer.h"

#include <gtest/gtest.h>

#include <vector>

namespace quibblo {
namespace {

// A run of ticks 1/240 s apart: a change on some of them, Due asked on every one, and the ticks on which
// something was written (by the change itself or by its turn).
struct Case {
    const char* name;
    std::vector<int> changes;  // the ticks with a change
    std::vector<int> written;
};

TEST(WriteCoalescer, WritesAtMostOnceAnIntervalAndAlwaysTheLastChange) {
    // 0.15 s is 36 ticks.
    const Case cases[] = {
        {"OneChangeIsWrittenAtOnce", {10}, {10}},
        {"ChangesAQuietIntervalApartAreEachWrittenAtOnce", {0, 36, 100}, {0, 36, 100}},
        {"AChangeWithinTheIntervalWaitsForItsTurn", {0, 5}, {0, 36}},
        {"ADragOfManyChangesIsWrittenEveryIntervalAndAtItsEnd", {0, 1, 2, 20, 40, 50, 60}, {0, 36, 72}},
        {"AfterAHeldWriteTheNextChangeWaitsAgain", {0, 5, 40}, {0, 36, 72}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteCoalescer writes(WriteCoalescer::PREFERENCES_INTERVAL);
        std::vector<int> written;
        for (int tick = 0; tick < 200; ++tick) {
            const double now = tick / 240.0;
            bool write = writes.Due(now);
            for (int change : c.changes)
                if (change == tick && writes.Changed(now))
                    write = true;
            if (write)
                written.push_back(tick);
        }
        EXPECT_EQ(written, c.written);
        EXPECT_FALSE(writes.Held());
    }
}

TEST(WriteCoalescer, AHeldChangeIsTakenWhenItsOwnerGoesAndOnlyOnce) {
    WriteCoalescer writes;
    EXPECT_FALSE(writes.TakeHeld(0)) << "nothing held yet";
    EXPECT_TRUE(writes.Changed(0));
    EXPECT_FALSE(writes.Changed(0.05));
    EXPECT_TRUE(writes.TakeHeld(0.06));
    EXPECT_FALSE(writes.TakeHeld(0.07));
    EXPECT_FALSE(writes.Due(1)) << "taken: nothing is left for its turn";
}

}  // namespace
}  // namespace quibblo
