#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::unique_ptr<AudioClip> AudioClip::Alias(const AudioClip* target) {
    return std::unique_ptr<AudioClip>(new AudioClip(target));
}

void AudioClip::FillStereo(AudioClip& clip, std::vector<float> interleaved) {
    Fill(clip, 2, std::move(interleaved), false);
}

void AudioClip::Fill(AudioClip& clip, int channels, std::vector<float> interleaved, bool compact) {
    clip.compact = compact;
    clip.Publish(channels, std::move(interleaved), "");
}

void AudioClip::Publish(int channelCount, std::vector<float>&& interleaved, std::string&& why) {
    channels = channelCount == 1 ? 1 : 2;
    // Completes a half frame with silence: 5 values in a stereo clip become 6, which is 3 frames.
    if (interleaved.size() % static_cast<std::size_t>(channels) != 0)
        interleaved.push_back(0.0f);
    compactSamples.clear();
    if (compact) {
        compactSamples.resize(interleaved.size());
        for (std::size_t i = 0; i < interleaved.size(); ++i) {
            // Full scale is lopsided in 16 bits: -1.0 becomes -32768 and fits, but 1.0 becomes
            // 32768 and has to be cut to 32767 or the cast would overflow.
            const float scaled = std::nearbyint(std::clamp(interleaved[i], -1.0f, 1.0f) * 32768.0f);
            compactSamples[i] = static_cast<std::int16_t>(std::min(scaled, 32767.0f));
        }
        // Assigning {} would keep the float buffer's capacity: twice the clip's 16-bit size, held for good.
        interleaved = std::vector<float>();
    }
    samples = std::move(interleaved);
    error = std::move(why);
    ready.store(true, std::memory_order_release);
}

}  // namespace platform
