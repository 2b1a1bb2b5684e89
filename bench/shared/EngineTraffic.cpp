/*
 * Plays eight loops on an offline engine, with the running tick number choosing each change and
 * giving EndTick its time in seconds.
 */
#include "EngineTraffic.h"

#include "SoundSetup.h"

using namespace platform;

namespace bench {

EngineTraffic::EngineTraffic() : loops(MakeLoops(8)), engine(OfflineSettings()) {
    for (auto& l : loops)
        voices.push_back(engine.Play(PlayRequest{l.get(), 0.5f, 1.0f, true, nullptr, {}}));
    for (int i = 0; i < 100; ++i)
        engine.EndTick(static_cast<double>(++tick) / 240.0);
}

void EngineTraffic::Tick() {
    // At tick 103 this sets voice 7 to 0.25 + 3 * 0.1 = 0.55.
    engine.SetVolume(voices[static_cast<std::size_t>(tick % 8)], 0.25f + (tick % 5) * 0.1f);
    if (tick % 48 == 0) {
        engine.Stop(voices[0]);
        voices[0] = engine.Play(PlayRequest{loops[0].get(), 0.5f, 1.0f, true, nullptr, {}});
    }
    engine.EndTick(static_cast<double>(++tick) / 240.0);
}

}  // namespace bench
