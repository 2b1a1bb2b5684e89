// Nothing allocates in the steady state: not a tick of a singing stage or of a busy scene, not a UI frame
// or a pointer movement, not the audio callback (which takes no lock either) or the sound engine's tick.
// The scenes are the ones bench/ times; here their allocation counts are held at zero.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "BusyObjects.h"
#include "EngineTraffic.h"
#include "LockCounter.h"
#include "MixerTraffic.h"
#include "SingingStage.h"
#include "StageTree.h"

namespace {

struct Allocations {
    std::uint64_t total = 0;
    int firstStep = -1;  // the step that allocated first, or -1
};

// Runs step `steps` times, counting the heap allocations each makes.
template <class Step>
Allocations Count(int steps, Step&& step) {
    Allocations a;
    for (int i = 0; i < steps; ++i) {
        const std::uint64_t before = bench::AllocationCount();
        step();
        const std::uint64_t made = bench::AllocationCount() - before;
        if (made > 0 && a.firstStep < 0)
            a.firstStep = i;
        a.total += made;
    }
    return a;
}

std::string Say(const Allocations& a, const char* step) {
    return std::to_string(a.total) + " allocations, the first in " + step + " " + std::to_string(a.firstStep);
}

// Where the allocations go, so that the compiler cannot leave them out.
std::vector<std::unique_ptr<int>> sink;

TEST(SteadyState, TheCountersSeeAllocationsAndLocks) {
    // Without this, a counter that counts nothing would pass every other test.
    const Allocations a = Count(3, [] {
        sink.push_back(std::make_unique<int>(1));
        sink.shrink_to_fit();
    });
    EXPECT_GE(a.total, 3u);
    EXPECT_EQ(a.firstStep, 0);
    sink.clear();

    std::mutex mutex;
    const std::uint64_t before = bench::LockCount();
    bench::CountLocks(true);
    mutex.lock();
    mutex.unlock();
    bench::CountLocks(false);
    mutex.lock();  // not counted
    mutex.unlock();
    EXPECT_EQ(bench::LockCount() - before, 1u);
}

TEST(SteadyState, AStageTickWithSevenPerformersAllocatesNothing) {
    for (const bool mouseOverStage : {false, true}) {
        SCOPED_TRACE(mouseOverStage ? "the mouse at rest over the stage" : "no mouse");
        bench::SingingStage stage(QUIBBLO_ASSETS_DIR, mouseOverStage);
        ASSERT_EQ(stage.Problem(), "");
        ASSERT_EQ(stage.Performers(), 7u);
        // Two loops of stage 1 (9.6 s each at 240 ticks a second): each performer alternates its two loops.
        const Allocations a = Count(2 * 2304, [&] { stage.Tick(); });
        EXPECT_EQ(a.total, 0u) << Say(a, "tick");
        EXPECT_EQ(stage.Performers(), 7u) << "the performers sang all along";
    }
}

TEST(SteadyState, ATickOfABusySceneAllocatesNothing) {
    bench::BusyObjects scene;
    ASSERT_EQ(scene.GetWorld().Tasks().Count(), 600u);
    ASSERT_EQ(scene.GetWorld().Tweens().Count(), 200u);
    const Allocations a = Count(1200, [&] { scene.Tick(); });  // five seconds: every tween restarted
    EXPECT_EQ(a.total, 0u) << Say(a, "tick");
}

TEST(SteadyState, AUIFrameAndAPointerMovementAllocateNothing) {
    bench::StageTree tree;
    const Allocations frames = Count(20, [&] { tree.Draw(); });
    EXPECT_EQ(frames.total, 0u) << Say(frames, "frame");
    EXPECT_EQ(tree.GetRenderer().LastFrame().images, 200) << "the whole tree was drawn";
    EXPECT_EQ(tree.GetRenderer().LastFrame().textRuns, 30);

    const Allocations moves = Count(256, [&] { tree.MovePointer(); });
    EXPECT_EQ(moves.total, 0u) << Say(moves, "movement");
}

TEST(SteadyState, TheAudioCallbackNeitherAllocatesNorLocks) {
    bench::MixerTraffic traffic;
    for (int i = 0; i < 2000; ++i)  // 21 seconds of buffers: voices start, end and are reused
        traffic.Buffer();
    EXPECT_EQ(traffic.CallbackAllocations(), 0u);
    EXPECT_EQ(traffic.CallbackLocks(), 0u);
}

TEST(SteadyState, TheSoundEngineTickAllocatesNothing) {
    bench::EngineTraffic traffic;
    const Allocations a = Count(2000, [&] { traffic.Tick(); });
    EXPECT_EQ(a.total, 0u) << Say(a, "tick");
}

}  // namespace
