// The UI's per-frame costs on a stage-sized tree (200 images, 30 labels): drawing it with SDL's software
// renderer into a 1280x720 surface, and delivering one pointer movement over it (raycast, enter and exit,
// drag). Both report heap allocations per frame or per movement (goal: 0 once the caches are warm).
//
//   bench_ui_draw --benchmark_counters_tabular=true
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "platform/core/World.h"
#include "platform/render/Font.h"
#include "platform/render/HeadlessSurface.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Assets.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

// Ten panels in two rows, each with twenty images (plain, tinted sprites, fills, a rotated one) and three
// labels, and a button: about what a stage with its characters, loop bar and buttons draws.
class StageTree {
public:
    StageTree() : assets("/usr/share/fonts/truetype", &world) {
        world.SetService<Assets>(&assets);
        Screen::Set(world, WIDTH, HEIGHT, 1);
        sprite = Sprite::Solid(64, 64, Color::White());
        disc = Sprite::Solid(128, 128, Color::White());
        Font* font = assets.Load<Font>("dejavu/DejaVuSans.ttf");
        GameObject* canvasObject = world.CreateGameObject("Canvas");
        canvasObject->AddComponent<Canvas>()->backgroundColor = Color{0.1f, 0.1f, 0.2f, 1};
        for (int p = 0; p < 10; ++p) {
            GameObject* panel = world.CreateGameObject("Panel " + std::to_string(p), canvasObject);
            panel->GetTransform().anchoredPosition = {-760.0f + 380.0f * (p % 5), p < 5 ? 250.0f : -250.0f};
            panel->GetTransform().sizeDelta = {360, 480};
            panel->AddComponent<Image>()->color = Color{0.2f, 0.25f, 0.4f, 1};
            panel->AddComponent<Button>();
            for (int i = 0; i < 19; ++i) {
                GameObject* g = world.CreateGameObject("Item", panel);
                g->GetTransform().anchoredPosition = {-135.0f + 90.0f * (i % 4), 190.0f - 80.0f * (i / 4)};
                g->GetTransform().sizeDelta = {80, 70};
                auto* image = g->AddComponent<Image>();
                image->sprite = (i % 3 == 0) ? nullptr : sprite.get();
                image->color = Color{0.3f + 0.03f * i, 0.5f, 0.9f - 0.04f * i, i % 5 == 0 ? 0.6f : 1.0f};
                if (i % 4 == 1) {
                    image->type = Image::Type::FILLED;
                    image->fillMethod =
                        i % 8 == 1 ? Image::FillMethod::RADIAL360 : Image::FillMethod::HORIZONTAL;
                    image->fillAmount = 0.65f;
                    image->sprite = disc.get();
                }
                if (i % 7 == 3)
                    g->GetTransform().localRotation = 20;
            }
            for (int t = 0; t < 3; ++t) {
                GameObject* g = world.CreateGameObject("Label", panel);
                g->GetTransform().anchoredPosition = {0, -200.0f + 40.0f * t};
                g->GetTransform().sizeDelta = {340, 40};
                auto* text = g->AddComponent<Text>();
                text->font = font;
                text->fontSize = 28;
                text->color = Color::White();
                text->alignment = TextAnchor::MIDDLE_CENTER;
                text->text = "Panel " + std::to_string(p) + " line " + std::to_string(t);
            }
        }
        world.Tick();
    }

    World world;
    Assets assets;
    std::unique_ptr<Sprite> sprite;
    std::unique_ptr<Sprite> disc;
};

void BM_DrawStageTree(benchmark::State& state) {
    StageTree tree;
    HeadlessSurface surface(WIDTH, HEIGHT);
    Renderer renderer(surface.GetRenderer(), tree.assets);
    for (int i = 0; i < 3; ++i)
        renderer.Draw(tree.world);  // warm the textures and the text cache
    SDL_RenderFlush(surface.GetRenderer());
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        std::uint64_t before = bench::AllocationCount();
        renderer.Draw(tree.world);
        // The software renderer queues its commands; flushing makes it do the drawing inside the frame.
        SDL_RenderFlush(surface.GetRenderer());
        allocations += bench::AllocationCount() - before;
    }
    state.counters["images"] = renderer.LastFrame().images;
    state.counters["textRuns"] = renderer.LastFrame().textRuns;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["textTextures"] = static_cast<double>(renderer.Texts().Created());
}
BENCHMARK(BM_DrawStageTree)->Unit(benchmark::kMillisecond);

// One pointer movement delivered, the pointer held and dragging across the panels: a raycast, enter and
// exit on the panels' buttons, and a drag event.
void BM_PointerMoveOverStageTree(benchmark::State& state) {
    StageTree tree;
    EventSystem events(tree.world);
    CanvasScaler scaler(Vector2{WIDTH, HEIGHT});
    std::vector<Vector2> path;
    for (int i = 0; i < 64; ++i)
        path.push_back(scaler.CanvasToPixel({-900.0f + 28.0f * i, 250.0f - 7.0f * i}));
    events.PointerDown(path[0]);
    events.DeliverInput(tree.world);
    std::size_t step = 0;
    for (int i = 0; i < 64; ++i) {  // the hover chains reach their largest size once
        events.PointerMove(path[step++ % path.size()]);
        events.DeliverInput(tree.world);
    }
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        std::uint64_t before = bench::AllocationCount();
        events.PointerMove(path[step++ % path.size()]);
        events.DeliverInput(tree.world);
        allocations += bench::AllocationCount() - before;
    }
    state.counters["allocs/move"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PointerMoveOverStageTree)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
