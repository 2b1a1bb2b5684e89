#include "platform/audio/AudioClip.h"

namespace platform {

std::unique_ptr<AudioClip> AudioClip::Alias(const AudioClip* target) {
    auto alias = std::make_unique<AudioClip>();
    alias->target = target != nullptr ? target->Resolve() : nullptr;
    return alias;
}

void AudioClip::FillStereo(AudioClip& clip, std::vector<float> interleaved) {
    if (interleaved.size() % 2 != 0)
        interleaved.push_back(0.0f);
    clip.samples = std::move(interleaved);
    clip.error.clear();
    clip.ready.store(true, std::memory_order_release);
}

}  // namespace platform
