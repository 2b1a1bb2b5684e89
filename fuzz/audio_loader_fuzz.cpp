// Feeds arbitrary bytes to the sound-file loader: it must never crash, hang, read out of bounds or hand
// back samples that would poison the mix, whatever the file holds.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::AudioClip clip;
    // A short limit keeps each input quick; the limit's own path is what is exercised.
    const bool ok = platform::AudioDecoder::DecodeMemory(data, size, "fuzz", 48000, clip, 5.0);
    if (!clip.IsReady())
        std::abort();
    if (ok != clip.Error().empty())
        std::abort();
    if (!ok && clip.Frames() != 0)
        std::abort();
    if (clip.Length() > 5.0 + 1.0)
        std::abort();
    const float* s = clip.Data();
    for (std::int64_t i = 0; i < clip.Frames() * clip.Channels(); ++i) {
        if (!std::isfinite(s[i]) || std::fabs(s[i]) > 4.0f)
            std::abort();
    }
    return 0;
}
