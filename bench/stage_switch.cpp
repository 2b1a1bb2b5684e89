// One stage switch as a player makes it: the click on a stage card of the main menu, to the new
// stage's first drawn frame (its template copied, its first tick with the row of characters made, and
// one frame drawn with SDL's software renderer into a 1280x720 surface). Between two switches the player
// leaves the stage and the old one goes (not timed), and with it what only it used, as in the game: each
// switch reads the stage's pictures and templates again (its clips start decoding in the background).
//
// It also reports the resident memory once every stage has been played a few times, and again after
// 100 switches more (goal: no growth), and the objects left behind by all of them (goal: none).
//
//   bench_stage_switch --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "AllocCounter.h"
#include "flow/GameManager.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/HeadlessSurface.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Screen.h"
#include "stage/Stage.h"

using namespace platform;

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr int STAGES[] = {1, 2, 4};

double ResidentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The game's scene with its services, headless.
class Game {
public:
    Game() : audio(Offline()), surface(WIDTH, HEIGHT), renderer(surface.GetRenderer(), assets) {
        world.SetService<Assets>(&assets);
        world.SetService<AudioEngine>(&audio);
        world.SetService<PreferenceStore>(&prefs);
        world.AddSystem(&audio);
        world.AddSystem(&assets);  // a stage that is left lets its assets go
        Screen::Set(world, WIDTH, HEIGHT, 1);
        ok = LoadScene(world, assets, "scenes/main.json");
        Frame();
    }
    ~Game() {
        world.RemoveSystem(&assets);
        world.RemoveSystem(&audio);
    }

    void Frame() {
        world.Tick();
        renderer.Draw(world);
        SDL_RenderFlush(surface.GetRenderer());
    }
    /// The click on the stage's card: what the menu's button does.
    void Click(int stage) {
        GameObject* card = world.FindActiveByName("Stage" + std::to_string(stage) + "Button");
        card->GetComponent<Button>()->onClick.Invoke();
    }
    /// Leaves the stage and lets the old one go.
    void Leave() {
        quibblo::GameManager::Instance()->HandleRequestExitStage();
        for (int i = 0; i < 60; ++i)
            world.Tick();
    }
    /// A switch to the stage and back to the menu.
    void Switch(int stage) {
        Click(stage);
        Frame();
        Leave();
    }
    /// Plays each stage once, its clips decoded, before anything is measured.
    void VisitEveryStage() {
        for (int stage : STAGES) {
            Click(stage);
            Frame();
            audio.Clips().WaitAll();
            Leave();
        }
    }

    static AudioEngineSettings Offline() {
        AudioEngineSettings s;
        s.offline = true;
        return s;
    }

    AudioEngine audio;
    World world;
    Assets assets{QUIBBLO_ASSETS_DIR, &world};
    MemoryPreferenceStore prefs;
    EventSystem events{world};
    HeadlessSurface surface;
    Renderer renderer;
    bool ok = false;
};

void BM_StageSwitchToTheFirstDrawnFrame(benchmark::State& state) {
    Game game;
    if (!game.ok) {
        state.SkipWithError("no scene");
        return;
    }
    game.VisitEveryStage();
    // Each stage picks one of its backgrounds at random, and a picture gets its texture the first time
    // it is drawn: ten rounds draw every one of them, and the allocator settles.
    for (int i = 0; i < 30; ++i)
        game.Switch(STAGES[i % 3]);
    const double residentBefore = ResidentMegabytes();
    const std::size_t objectsOnTheMenu = Object::LiveCount();

    std::uint64_t switches = 0, allocations = 0;
    for (auto _ : state) {
        const int stage = STAGES[switches % 3];
        const std::uint64_t before = bench::AllocationCount();
        game.Click(stage);
        game.Frame();  // the stage's first tick, then its first drawn frame
        allocations += bench::AllocationCount() - before;
        ++switches;
        state.PauseTiming();
        game.Leave();
        state.ResumeTiming();
    }
    state.counters["allocs_per_switch"] = static_cast<double>(allocations) / static_cast<double>(switches);

    // 100 switches more, then the memory again.
    for (int i = 0; i < 100; ++i)
        game.Switch(STAGES[i % 3]);
    const double residentAfter = ResidentMegabytes();
    state.counters["rss_mb_before"] = residentBefore;
    state.counters["rss_mb_after_100_more"] = residentAfter;
    state.counters["rss_mb_growth"] = residentAfter - residentBefore;
    state.counters["objects_left_behind"] =
        static_cast<double>(Object::LiveCount()) - static_cast<double>(objectsOnTheMenu);
}
BENCHMARK(BM_StageSwitchToTheFirstDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
