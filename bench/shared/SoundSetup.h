#pragma once
// What the sound engine's measurements start from: an offline engine's settings, and loops of one second
// of a distinct, full-band stereo tone per voice, as decoded loops are.
#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"

namespace bench {

/// An engine with no device: EndTick renders the tick's samples itself.
inline platform::AudioEngineSettings OfflineSettings() {
    platform::AudioEngineSettings settings;
    settings.offline = true;
    return settings;
}

inline std::vector<std::unique_ptr<platform::AudioClip>> MakeLoops(int count) {
    std::vector<std::unique_ptr<platform::AudioClip>> loops;
    for (int v = 0; v < count; ++v) {
        loops.push_back(std::make_unique<platform::AudioClip>("loop", 48000));
        std::vector<float> data(48000 * 2);
        for (int i = 0; i < 48000; ++i) {
            data[2 * i] = 0.05f * std::sin(0.01f * (v + 1) * i);
            data[2 * i + 1] = 0.05f * std::cos(0.013f * (v + 1) * i);
        }
        platform::AudioClip::FillStereo(*loops.back(), std::move(data));
    }
    return loops;
}

}  // namespace bench
