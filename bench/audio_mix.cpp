// The sound engine's costs: mixing in nanoseconds per voice per sample (goal: at most 2) next to SDL's
// own SDL_MixAudioFormat run once per voice, and heap allocations and lock operations inside the audio
// callback's work (goal: 0), counted; tests/steady holds them.
//
//   bench_audio_mix --benchmark_counters_tabular=true
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "EngineTraffic.h"
#include "MixerTraffic.h"
#include "SoundSetup.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/VoiceMixer.h"

using namespace platform;

namespace {

constexpr int BUFFER = 512;

void StartLoops(VoiceMixer& mixer, const std::vector<std::unique_ptr<AudioClip>>& loops, float pitch) {
    for (std::size_t v = 0; v < loops.size(); ++v) {
        AudioCommand c;
        c.type = AudioCommand::Type::START;
        c.voice = static_cast<std::uint16_t>(v);
        c.clip = loops[v].get();
        c.value = 0.5f;
        c.pitch = pitch;
        c.loop = true;
        // Spread the starts so that the voices do not all sit on the same frame.
        c.startPosition = VoiceMixer::ToFixed(static_cast<double>(v * 997 % 48000));
        mixer.Send(c);
    }
}

// Wall time of the measured loop per voice per sample, in nanoseconds.
class PerVoiceSample {
public:
    explicit PerVoiceSample(int voices) : voices(voices), begin(std::chrono::steady_clock::now()) {}
    void Report(benchmark::State& state) const {
        const double ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
        state.counters["ns/voice/sample"] = ns / (static_cast<double>(state.iterations()) * voices * BUFFER);
    }

private:
    int voices;
    std::chrono::steady_clock::time_point begin;
};

// The engine's mixer: voices at the clip's own pitch (the performers' loops), one 512-frame buffer.
void BM_VoiceMixer(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    const float pitch = state.range(1) == 0 ? 1.0f : 1.0137f;
    auto loops = bench::MakeLoops(voices);
    auto mixer = std::make_unique<VoiceMixer>(48000);
    StartLoops(*mixer, loops, pitch);
    std::vector<float> out(BUFFER * 2);
    PerVoiceSample timer(voices);
    for (auto _ : state) {
        mixer->Render(out.data(), BUFFER);
        benchmark::DoNotOptimize(out.data());
    }
    timer.Report(state);
    state.SetLabel(pitch == 1.0f ? "clip pitch" : "pitch 1.0137, interpolated");
}
BENCHMARK(BM_VoiceMixer)->ArgsProduct({{7, 32, 128}, {0, 1}})->ArgNames({"voices", "pitched"});

// The same mix as a mixer built on SDL does it: SDL_MixAudioFormat once per voice into the buffer.
void BM_SDLMixAudioFormat(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    auto loops = bench::MakeLoops(voices);
    std::vector<float> out(BUFFER * 2);
    std::vector<std::size_t> position(static_cast<std::size_t>(voices));
    for (int v = 0; v < voices; ++v)
        position[static_cast<std::size_t>(v)] = static_cast<std::size_t>(v * 997 % 47000);
    const int volume = SDL_MIX_MAXVOLUME / 2;
    PerVoiceSample timer(voices);
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int v = 0; v < voices; ++v) {
            std::size_t& at = position[static_cast<std::size_t>(v)];
            if (at + BUFFER > 48000)
                at = 0;
            SDL_MixAudioFormat(
                reinterpret_cast<Uint8*>(out.data()),
                reinterpret_cast<const Uint8*>(loops[static_cast<std::size_t>(v)]->Data() + 2 * at),
                AUDIO_F32SYS, BUFFER * 2 * sizeof(float), volume);
            at += BUFFER;
        }
        benchmark::DoNotOptimize(out.data());
    }
    timer.Report(state);
}
BENCHMARK(BM_SDLMixAudioFormat)->Arg(7)->Arg(32)->Arg(128)->ArgName("voices");

// The audio callback's work with a game's traffic (see MixerTraffic.h); allocations and lock operations
// inside the callback's part, counted.
void BM_CallbackAllocationsAndLocks(benchmark::State& state) {
    bench::MixerTraffic traffic;
    for (auto _ : state)
        traffic.Buffer();
    const auto buffers = static_cast<double>(traffic.Buffers());
    state.counters["allocs/callback"] = static_cast<double>(traffic.CallbackAllocations()) / buffers;
    state.counters["locks/callback"] = static_cast<double>(traffic.CallbackLocks()) / buffers;
    state.counters["allocs_total"] = static_cast<double>(traffic.CallbackAllocations());
    state.counters["locks_total"] = static_cast<double>(traffic.CallbackLocks());
}
BENCHMARK(BM_CallbackAllocationsAndLocks);

// The main thread's side in the steady state (see EngineTraffic.h): allocations per tick.
void BM_EngineTick(benchmark::State& state) {
    bench::EngineTraffic traffic;
    state.counters["allocs/tick"] = bench::AllocationsPerStep(state, [&] { traffic.Tick(); });
}
BENCHMARK(BM_EngineTick);

}  // namespace

BENCHMARK_MAIN();
