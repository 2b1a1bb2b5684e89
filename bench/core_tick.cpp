// One tick of a scene of 200 objects with tweens and timed tasks running: time per tick and heap
// allocations per tick in the steady state (goal: none; tests/steady holds it).
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "BusyObjects.h"

namespace {

void BM_TickOf200Objects(benchmark::State& state) {
    bench::BusyObjects scene;
    state.counters["allocs_per_tick"] = bench::AllocationsPerStep(state, [&] { scene.Tick(); });
    state.counters["tasks"] = static_cast<double>(scene.GetWorld().Tasks().Count());
    state.counters["tweens"] = static_cast<double>(scene.GetWorld().Tweens().Count());
}
BENCHMARK(BM_TickOf200Objects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
