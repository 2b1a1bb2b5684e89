// One tick of a scene of 200 objects with tweens and timed tasks running: time per tick and heap
// allocations per tick in the steady state (goal: none).
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "common/Utils.h"
#include "platform/core/World.h"

using namespace platform;

namespace {

// Each object bobs with a tween that it restarts every half second, waits frame by frame in one task,
// and schedules a delayed call every quarter second, like the stage's characters and performers do.
class Busy : public Component {
public:
    int calls = 0;

protected:
    void Start() override {
        StartTask(Bob());
        StartTask(Pulse());
    }
    void Update() override { GetTransform().localRotation += Time::DeltaTime(); }

private:
    Routine Bob() {
        for (bool up = true;; up = !up) {
            GetWorld().Tweens().AnchoredPosition(GetGameObject(), {0, up ? 10.0f : -10.0f}, 0.5f);
            co_await WaitSeconds{0.5f};
        }
    }
    Routine Pulse() {
        for (;;) {
            quibblo::Utils::DelayedCall(this, 0.25f, [this] { ++calls; });
            for (int i = 0; i < 60; ++i)
                co_await WaitFrame{};
        }
    }
};

void BM_TickOf200Objects(benchmark::State& state) {
    World world;
    GameObject* root = world.CreateGameObject("root");
    for (int i = 0; i < 200; ++i)
        world.CreateGameObject("o", root)->AddComponent<Busy>();
    for (int i = 0; i < 2400; ++i)
        world.Tick();  // ten seconds: every pool and list at its size

    std::uint64_t allocations = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state) {
        std::uint64_t before = bench::AllocationCount();
        world.Tick();
        allocations += bench::AllocationCount() - before;
        ++ticks;
    }
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
    state.counters["tasks"] = static_cast<double>(world.Tasks().Count());
    state.counters["tweens"] = static_cast<double>(world.Tweens().Count());
}
BENCHMARK(BM_TickOf200Objects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
