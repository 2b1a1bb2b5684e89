// One tick of stage 1 with seven performers singing: time per tick and heap allocations per tick in the
// steady state (goals: at most 50 microseconds, none; tests/steady holds the allocations).
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "SingingStage.h"

namespace {

void BM_StageTickWithSevenPerformers(benchmark::State& state) {
    bench::SingingStage stage(QUIBBLO_ASSETS_DIR, state.range(0) == 1);
    if (!stage.Problem().empty()) {
        state.SkipWithError(stage.Problem().c_str());
        return;
    }
    state.counters["allocs_per_tick"] = bench::AllocationsPerStep(state, [&] { stage.Tick(); });
    state.counters["performers"] = static_cast<double>(stage.Performers());
}
// Argument 1: with the mouse at rest over the stage.
BENCHMARK(BM_StageTickWithSevenPerformers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
