/*
 * Tests the ring on one thread at its full, empty and wrap-around edges, then with one thread
 * pushing while another peeks and pops.
 */
#include "platform/audio/SpscRing.h"

#include <gtest/gtest.h>

#include <thread>

using platform::SpscRing;

namespace {

TEST(SpscRing, KeepsOrderAndRefusesWhenFull) {
    SpscRing<int, 4> ring;
    EXPECT_EQ(ring.Peek(), nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(ring.TryPush(i));
    EXPECT_FALSE(ring.TryPush(99));
    EXPECT_EQ(ring.SizeApprox(), 4u);
    EXPECT_EQ(*ring.Peek(), 0);
    EXPECT_EQ(*ring.Peek(), 0);  // peeking does not take
    ring.Pop();
    EXPECT_TRUE(ring.TryPush(4));  // the freed slot is reused across the wrap
    for (int want = 1; want <= 4; ++want)
        EXPECT_EQ(ring.TryPop().value(), want);
    EXPECT_FALSE(ring.TryPop().has_value());
}

TEST(SpscRing, BulkPushAndPopStopAtTheEdges) {
    SpscRing<float, 8> ring;
    const float in[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(ring.TryPushMany(in, 6), 6u);
    EXPECT_EQ(ring.TryPushMany(in + 6, 4), 2u);  // only two fit
    float out[10] = {};
    EXPECT_EQ(ring.PopMany(out, 3), 3u);
    EXPECT_EQ(ring.TryPushMany(in + 8, 2), 2u);
    // Eight held, less three popped, plus two pushed makes seven, so a request for ten returns
    // seven.
    EXPECT_EQ(ring.PopMany(out + 3, 10), 7u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], static_cast<float>(i));
}

// A producer and a consumer on two threads: every item arrives once, in order, through many wraps.
TEST(SpscRing, HandsOverEveryItemBetweenTwoThreads) {
    struct Item {
        std::uint64_t sequence;
        std::uint64_t check;
    };
    // Static, so the captureless producer lambda can reach it.
    static SpscRing<Item, 64> ring;
    constexpr std::uint64_t COUNT = 200000;
    std::thread producer([] {
        for (std::uint64_t i = 0; i < COUNT;) {
            // A full ring refuses the push and i stays put, so the same item is tried again.
            if (ring.TryPush(Item{i, i * 2654435761u}))
                ++i;
        }
    });
    std::uint64_t expected = 0;
    // Mismatches are only noted until the join: an ASSERT would return with the producer still
    // joinable, and destroying such a thread terminates the program.
    bool ordered = true;
    while (expected < COUNT) {
        if (const Item* item = ring.Peek()) {
            ordered = ordered && item->sequence == expected && item->check == expected * 2654435761u;
            // Popped only after the checks, since the producer may then overwrite the slot item
            // points to.
            ring.Pop();
            ++expected;
        }
    }
    producer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(ring.Peek(), nullptr);
}

}  // namespace
