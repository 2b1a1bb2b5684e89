#pragma once
// The sound engine's main-thread side in the steady state: one tick of an offline run (commands stamped
// and sent, messages read, the tick's 200 samples rendered) with a performer's traffic, eight loops
// playing, a volume change every tick and a loop restarted now and then (goal: no allocation per tick).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"

namespace bench {

class EngineTraffic {
public:
    EngineTraffic();
    void Tick();

private:
    std::vector<std::unique_ptr<platform::AudioClip>> loops;
    platform::AudioEngine engine;
    std::vector<platform::VoiceHandle> voices;
    std::int64_t tick = 0;
};

}  // namespace bench
