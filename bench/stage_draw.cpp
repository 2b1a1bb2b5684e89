// One rendered frame of stage 1 with seven performers singing, drawn by SDL's software renderer into a
// 1280x720 picture as a window without a GPU draws it (less the upload to the screen), with the counts that
// say where its time goes: copies drawn at another size than their pixels, pixels blended and copied, shapes
// left to SDL's triangles. A surface's renderer does not batch, so read_ms holds the rasterising too.
// Goal: the whole frame's work within 16.7 ms on one core. The second drawing is the window's: only what
// changed since the frame before (DrawChanged), its parts counted in drawn_Mpx.
//
//   bench_stage_draw --benchmark_counters_tabular=true
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "SingingStage.h"
#include "platform/media/Sprite.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Assets.h"

namespace {

void StageFrame(benchmark::State& state, bool onlyWhatChanged) {
    bench::SingingStage stage(QUIBBLO_ASSETS_DIR, false, 1280);
    if (!stage.Problem().empty()) {
        state.SkipWithError(stage.Problem().c_str());
        return;
    }
    platform::World& world = stage.GetWorld();
    // A window's pixels on a 24-bit X display: no alpha of their own, which gives SDL its fast blends.
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* target = pixels ? SDL_CreateSoftwareRenderer(pixels) : nullptr;
    if (!target) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    auto drawing = std::make_unique<platform::Renderer>(target, *world.GetService<platform::Assets>());
    platform::Renderer& renderer = *drawing;
    for (int i = 0; i < 4; ++i) {
        renderer.Draw(world);  // the pictures decoded at their drawn size, their textures made
        SDL_RenderFlush(target);
    }
    double reading = 0, rasterising = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i)
            stage.Tick();  // a 60 Hz frame's ticks: the performers move between frames
        const auto start = std::chrono::steady_clock::now();
        if (onlyWhatChanged)
            renderer.DrawChanged(world);
        else
            renderer.Draw(world);
        const auto read = std::chrono::steady_clock::now();
        SDL_RenderFlush(target);
        const auto end = std::chrono::steady_clock::now();
        reading += std::chrono::duration<double, std::milli>(read - start).count();
        rasterising += std::chrono::duration<double, std::milli>(end - read).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["read_ms"] = reading / frames;
    state.counters["raster_ms"] = rasterising / frames;
    const platform::Renderer::FrameStats& last = renderer.LastFrame();
    state.counters["images"] = last.images;

    state.counters["scaled"] = last.scaled;
    state.counters["blended_Mpx"] = static_cast<double>(last.blendedPixels) / 1e6;
    state.counters["copied_Mpx"] = static_cast<double>(last.copiedPixels) / 1e6;
    state.counters["triangles"] = last.triangles;
    state.counters["turned"] = last.turned;
    state.counters["groups"] = last.groups;
    state.counters["drawn_Mpx"] = static_cast<double>(last.drawnPixels) / 1e6;
    state.counters["triangle_Mpx"] = static_cast<double>(last.trianglePixels) / 1e6;
    if (auto* pictures = world.GetService<platform::SpriteDecoder>())
        state.counters["picture_scale"] = pictures->Scale();
    drawing.reset();
    platform::Sprite::ReleaseTextures(target);
    SDL_DestroyRenderer(target);
    SDL_FreeSurface(pixels);
}
void BM_StageFrameWithSevenPerformers(benchmark::State& state) {
    StageFrame(state, false);
}

void BM_StageFrameDrawnAsItChanges(benchmark::State& state) {
    StageFrame(state, true);
}

BENCHMARK(BM_StageFrameWithSevenPerformers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageFrameDrawnAsItChanges)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
