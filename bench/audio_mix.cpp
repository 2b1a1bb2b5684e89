// The sound engine's costs: mixing in nanoseconds per voice per sample (goal: at most 2) next to SDL's
// own SDL_MixAudioFormat run once per voice, and heap allocations and lock operations inside the audio
// callback's work (goal: 0), counted.
//
//   bench_audio_mix --benchmark_counters_tabular=true
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <pthread.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SpscRing.h"
#include "platform/audio/VoiceMixer.h"

using namespace platform;

namespace {

// Lock operations are counted by standing in front of the C library's: any pthread mutex, rwlock or spin
// lock taken by this thread while `countLocks` is set is counted, whoever takes it (our code, the C++
// library, the allocator's slow paths).
thread_local bool countLocks = false;
std::uint64_t lockOperations = 0;

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {
int pthread_mutex_lock(pthread_mutex_t* m) {
    static auto real = Next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    if (countLocks)
        ++lockOperations;
    return real(m);
}
int pthread_mutex_trylock(pthread_mutex_t* m) {
    static auto real = Next<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
    if (countLocks)
        ++lockOperations;
    return real(m);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* l) {
    static auto real = Next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_rdlock");
    if (countLocks)
        ++lockOperations;
    return real(l);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* l) {
    static auto real = Next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_wrlock");
    if (countLocks)
        ++lockOperations;
    return real(l);
}
int pthread_spin_lock(pthread_spinlock_t* l) {
    static auto real = Next<int (*)(pthread_spinlock_t*)>("pthread_spin_lock");
    if (countLocks)
        ++lockOperations;
    return real(l);
}
}

namespace {

constexpr int BUFFER = 512;

// One second of a distinct, full-band stereo tone per voice, as decoded loops are.
std::vector<std::unique_ptr<AudioClip>> MakeLoops(int count) {
    std::vector<std::unique_ptr<AudioClip>> loops;
    for (int v = 0; v < count; ++v) {
        loops.push_back(std::make_unique<AudioClip>("loop", 48000));
        std::vector<float> data(48000 * 2);
        for (int i = 0; i < 48000; ++i) {
            data[2 * i] = 0.05f * std::sin(0.01f * (v + 1) * i);
            data[2 * i + 1] = 0.05f * std::cos(0.013f * (v + 1) * i);
        }
        AudioClip::FillStereo(*loops.back(), std::move(data));
    }
    return loops;
}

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
    auto loops = MakeLoops(voices);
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
    auto loops = MakeLoops(voices);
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

// The audio callback's work (render a buffer, copy it to the recorder's ring) with a game's traffic: each
// buffer brings starts, stops, volume and pitch changes and group gains, and voices end and are reused.
// Allocations and lock operations are counted only inside the callback's part.
void BM_CallbackAllocationsAndLocks(benchmark::State& state) {
    auto loops = MakeLoops(64);
    auto mixer = std::make_unique<VoiceMixer>(48000);
    auto tap = std::make_unique<SpscRing<float, (1 << 18)>>();
    std::vector<float> out(BUFFER * 2);
    std::vector<float> drain(BUFFER * 2);
    std::uint64_t allocations = 0, locks = 0, buffers = 0;
    std::int64_t now = 0;
    int next = 0;
    for (auto _ : state) {
        // Main thread's side: this buffer's commands.
        for (int k = 0; k < 4; ++k, ++next) {
            AudioCommand c;
            c.voice = static_cast<std::uint16_t>(next % 200);
            c.targetSample = now + (next * 37) % BUFFER;
            switch (next % 5) {
                case 0:
                    c.type = AudioCommand::Type::START;
                    c.clip = loops[static_cast<std::size_t>(next % 64)].get();
                    c.value = 0.2f;
                    c.pitch = 1.0f + (next % 3) * 0.01f;
                    c.loop = next % 2 == 0;
                    break;
                case 1:
                    c.type = AudioCommand::Type::SET_VOLUME;
                    c.value = 0.1f;
                    break;
                case 2:
                    c.type = AudioCommand::Type::SET_PITCH;
                    c.pitch = 0.9f;
                    break;
                case 3:
                    c.type = AudioCommand::Type::STOP;
                    break;
                default:
                    c.type = AudioCommand::Type::SET_GROUP_GAIN;
                    c.group = 0;
                    c.value = -3.0f;
                    break;
            }
            mixer->Send(c);
        }
        // The callback.
        const std::uint64_t allocBefore = bench::AllocationCount();
        const std::uint64_t locksBefore = lockOperations;
        countLocks = true;
        mixer->Render(out.data(), BUFFER);
        tap->TryPushMany(out.data(), out.size());
        countLocks = false;
        allocations += bench::AllocationCount() - allocBefore;
        locks += lockOperations - locksBefore;
        ++buffers;
        now += BUFFER;
        // Main thread again: read the messages, drain the recorder's ring.
        AudioMessage m;
        while (mixer->Receive(m))
            benchmark::DoNotOptimize(m);
        tap->PopMany(drain.data(), drain.size());
    }
    state.counters["allocs/callback"] = static_cast<double>(allocations) / static_cast<double>(buffers);
    state.counters["locks/callback"] = static_cast<double>(locks) / static_cast<double>(buffers);
    state.counters["allocs_total"] = static_cast<double>(allocations);
    state.counters["locks_total"] = static_cast<double>(locks);
}
BENCHMARK(BM_CallbackAllocationsAndLocks);

// The main thread's side in the steady state: one tick of an offline run (commands stamped and sent,
// messages read, the tick's 200 samples rendered), with a performer's traffic. Allocations per tick.
void BM_EngineTick(benchmark::State& state) {
    auto loops = MakeLoops(8);
    AudioEngineSettings settings;
    settings.offline = true;
    AudioEngine engine(settings);
    std::vector<VoiceHandle> voices;
    for (auto& l : loops)
        voices.push_back(engine.Play(PlayRequest{l.get(), 0.5f, 1.0f, true, nullptr, {}}));
    std::int64_t tick = 0;
    for (int i = 0; i < 100; ++i)
        engine.EndTick(static_cast<double>(++tick) / 240.0);
    const std::uint64_t before = bench::AllocationCount();
    std::uint64_t ticks = 0;
    for (auto _ : state) {
        engine.SetVolume(voices[static_cast<std::size_t>(tick % 8)], 0.25f + (tick % 5) * 0.1f);
        if (tick % 48 == 0) {
            engine.Stop(voices[0]);
            voices[0] = engine.Play(PlayRequest{loops[0].get(), 0.5f, 1.0f, true, nullptr, {}});
        }
        engine.EndTick(static_cast<double>(++tick) / 240.0);
        ++ticks;
    }
    state.counters["allocs/tick"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(ticks);
}
BENCHMARK(BM_EngineTick);

}  // namespace

BENCHMARK_MAIN();
