// One tick of stage 1 with seven performers singing: time per tick and heap allocations per tick in
// the steady state (goals: at most 50 microseconds, none).
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Screen.h"
#include "stage/IdleGuy.h"
#include "stage/LoopIcon.h"
#include "stage/Stage.h"

using namespace platform;

namespace {

void BM_StageTickWithSevenPerformers(benchmark::State& state) {
    AudioEngineSettings settings;
    settings.offline = true;
    AudioEngine audio(settings);
    {
        World world;
        Assets assets(QUIBBLO_ASSETS_DIR, &world);
        world.SetService<Assets>(&assets);
        world.SetService<AudioEngine>(&audio);
        world.AddSystem(&audio);
        Screen::Set(world, 1920, 1080, 1);
        EventSystem events(world);
        if (!LoadScene(world, assets, "scenes/main.json")) {
            state.SkipWithError("no scene");
            return;
        }
        const Template* stageTemplate = assets.Load<Template>("templates/stage_1.json");
        GameObject* container = world.FindActiveByName("StageContainer");
        if (!stageTemplate || !container || !stageTemplate->Instantiate(world, container, &assets)) {
            state.SkipWithError("no stage");
            return;
        }
        for (int i = 0; i < 480; ++i)
            world.Tick();  // the row has risen

        // Seven drops, as a player makes them: icon N onto character N.
        quibblo::Stage* stage = quibblo::Stage::Instance.Get();
        const int icons[] = {1, 6, 11, 16, 2, 12, 17};
        for (int guy = 1; guy <= 7; ++guy) {
            GameObject* icon = world.FindActiveByName("LoopIcon " + std::to_string(icons[guy - 1]));
            stage->SetDraggingLoopUI(icon->GetComponent<quibblo::LoopIcon>());
            stage->selectedIdleGuy = stage->idleGuyList[static_cast<std::size_t>(guy - 1)];
            stage->HandleEndDrag_LoopIcon();
            world.Tick();
        }
        if (state.range(0) == 1) {
            // The mouse resting over the row: it is raycast again every tick.
            events.PointerMove(960, 600);
            world.Tick();
        }
        for (int i = 0; i < 240 * 25; ++i)
            world.Tick();  // two and a half loops: every clip has played

        std::uint64_t allocations = 0, ticks = 0;
        for (auto _ : state) {
            std::uint64_t before = bench::AllocationCount();
            world.Tick();
            allocations += bench::AllocationCount() - before;
            ++ticks;
        }
        state.counters["allocs_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
        state.counters["performers"] = static_cast<double>(stage->currentBeatboxers.size());
        world.RemoveSystem(&audio);
    }
}
// Argument 1: with the mouse at rest over the stage.
BENCHMARK(BM_StageTickWithSevenPerformers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
