// One tick of the ads with everything set up (the stand-in SDK, the ads manager, the console, the top
// banner on screen, an interstitial and a rewarded ad loaded), and one tick while a rewarded test ad covers
// the game and counts down: time per tick and heap allocations per tick (goal: none, apart from the
// countdown's label, which changes once a second).
#include <benchmark/benchmark.h>

#include <memory>

#include "AllocCounter.h"
#include "ads/AdsManager.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/services/ads/DesktopAdSdk.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Screen.h"

using namespace platform;

namespace {

struct AdsWorld {
    AdsWorld() {
        world.SetService<Assets>(&assets);
        world.SetService<PreferenceStore>(&prefs);
        Screen::Set(world, 1920, 1080, 1);
        if (const Template* console = assets.Load<Template>("templates/ui/mobile_debug.json"))
            console->Instantiate(world, nullptr, &assets);
        world.CreateGameObject("AdsManager")->AddComponent<quibblo::AdsManager>();
        for (int i = 0; i < 240 * 15; ++i)
            world.Tick();  // started, set up, loaded
    }
    World world;
    Assets assets{QUIBBLO_ASSETS_DIR, &world};
    MemoryPreferenceStore prefs;
    EventSystem events{world};
    DesktopAdSdk sdk{world, {}};
};

void Measure(benchmark::State& state, World& world) {
    std::uint64_t allocations = 0, ticks = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::AllocationCount();
        world.Tick();
        allocations += bench::AllocationCount() - before;
        ++ticks;
    }
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
}

void BM_AdsTickWithBannerOnScreen(benchmark::State& state) {
    AdsWorld ads;
    if (!ads.sdk.Interstitial().IsLoaded() || !ads.world.FindActiveByName("AdBanner")) {
        state.SkipWithError("the ads did not set up");
        return;
    }
    Measure(state, ads.world);
}
BENCHMARK(BM_AdsTickWithBannerOnScreen)->Unit(benchmark::kMicrosecond);

void BM_AdsTickWhileARewardedAdCountsDown(benchmark::State& state) {
    AdsWorld ads;
    quibblo::AdsManager::Instance()->ShowRewardedAds(quibblo::AdsManager::RewardedAdsType::COIN);
    for (int i = 0; i < 240; ++i)
        ads.world.Tick();
    if (!ads.sdk.IsCoveringGame()) {
        state.SkipWithError("the rewarded ad did not open");
        return;
    }
    Measure(state, ads.world);
}
// 240 ticks a second and five seconds of countdown: three seconds stay inside it.
BENCHMARK(BM_AdsTickWhileARewardedAdCountsDown)->Unit(benchmark::kMicrosecond)->Iterations(240 * 3);

}  // namespace

BENCHMARK_MAIN();
