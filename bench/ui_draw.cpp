// The UI's per-frame costs on a stage-sized tree (200 images, 30 labels): drawing it with SDL's software
// renderer into a 1280x720 surface, and delivering one pointer movement over it (raycast, enter and exit,
// drag). Both report heap allocations per frame or per movement (goal: 0 once the caches are warm;
// tests/steady holds it).
//
//   bench_ui_draw --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "StageTree.h"

namespace {

void BM_DrawStageTree(benchmark::State& state) {
    bench::StageTree tree;
    state.counters["allocs/frame"] = bench::AllocationsPerStep(state, [&] { tree.Draw(); });
    state.counters["images"] = tree.GetRenderer().LastFrame().images;
    state.counters["textRuns"] = tree.GetRenderer().LastFrame().textRuns;
    state.counters["textTextures"] = static_cast<double>(tree.GetRenderer().Texts().Created());
}
BENCHMARK(BM_DrawStageTree)->Unit(benchmark::kMillisecond);

// The pointer held and dragging across the panels.
void BM_PointerMoveOverStageTree(benchmark::State& state) {
    bench::StageTree tree;
    state.counters["allocs/move"] = bench::AllocationsPerStep(state, [&] { tree.MovePointer(); });
}
BENCHMARK(BM_PointerMoveOverStageTree)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
