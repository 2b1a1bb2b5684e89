// Making a song of a kept mix, as `quibblo --export MIX SONG.wav --progress` does it: a mix of three minutes
// with seven performers, with the program held to one core. Goal: at least 50 times faster than real time
// from start to end (the counter x_real_time: the start-up, the clips' decoding, the ticks, the mixing and
// the writing); x_real_time_render counts from the first progress line on, the render alone.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr int TICK_RATE = 240;
constexpr double MIX_SECONDS = 180;

// Seven performers dropped together on stage 1, one of each group and three more, singing to the end.
std::string ThreeMinuteMix() {
    const int icons[] = {1, 6, 11, 16, 12, 17, 18};
    std::string actions;
    for (int guy = 1; guy <= 7; ++guy)
        actions += R"({"tick": 10, "do": "drop", "icon": )" + std::to_string(icons[guy - 1]) +
                   R"(, "guy": )" + std::to_string(guy) + "}, ";
    actions +=
        R"({"tick": )" + std::to_string(static_cast<int>(MIX_SECONDS * TICK_RATE)) + R"(, "do": "end"})";
    return R"({"game": "Quibblo", "version": 1, "stage": 1, "stageName": "Sunset Hills", "seed": 5, "tickRate": )" +
           std::to_string(TICK_RATE) + R"(, "lead": 240, "created": "2025-06-01T12:30:05Z", "actions": [)" +
           actions + "]}";
}

void BM_ExportThreeMinutesOfSevenPerformers(benchmark::State& state) {
    // The child inherits the core: the render, the decoding and the writing all share one.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);

    const fs::path dir = fs::temp_directory_path() / ("quibblo-bench-export-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "mix.json") << ThreeMinuteMix();
    const std::vector<std::string> args{
        "--assets",  QUIBBLO_ASSETS_DIR, "--export", (dir / "mix.json").string(), (dir / "song.wav").string(),
        "--progress"};
    double seconds = 0, rendering = 0;
    for (auto _ : state) {
        fs::remove(dir / "song.wav");
        const auto start = std::chrono::steady_clock::now();
        platform::ChildProcess run;
        std::string error;
        if (!run.Start(QUIBBLO_BINARY, args, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        std::vector<std::string> lines;
        auto rendered = start;
        bool first = true;
        while (run.Poll(lines, true)) {
            for (const std::string& line : lines)
                if (first && line.rfind("progress ", 0) == 0) {
                    rendered = std::chrono::steady_clock::now();
                    first = false;
                }
            lines.clear();
        }
        const auto end = std::chrono::steady_clock::now();
        rendering += std::chrono::duration<double>(end - rendered).count();
        const double took = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(took);
        seconds += took;
        if (run.ExitStatus() != 0 || !fs::exists(dir / "song.wav")) {
            state.SkipWithError("the export failed");
            break;
        }
    }
    if (state.iterations() > 0) {
        const double mixes = MIX_SECONDS * static_cast<double>(state.iterations());
        state.counters["x_real_time"] = mixes / seconds;
        state.counters["x_real_time_render"] = mixes / rendering;
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_ExportThreeMinutesOfSevenPerformers)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
