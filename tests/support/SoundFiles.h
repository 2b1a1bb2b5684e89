#pragma once
// Sound files and clips made by the tests themselves, and sound files read back.
#include <sndfile.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace platform::test {

/// Writes `frames` frames of `channels` channels; sample(frame, channel) gives each value.
inline bool WriteSound(const std::string& path, int format, int rate, int channels, long frames,
                       const std::function<float(long, int)>& sample) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr)
        return false;
    std::vector<float> block;
    for (long at = 0; at < frames;) {
        const long n = std::min<long>(4096, frames - at);
        block.assign(static_cast<std::size_t>(n * channels), 0.0f);
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                block[static_cast<std::size_t>(i * channels + c)] = sample(at + i, c);
        sf_writef_float(f, block.data(), n);
        at += n;
    }
    sf_close(f);
    return true;
}

/// A sine of `hz` at `amplitude`.
inline std::function<float(long, int)> Sine(double hz, int rate, float amplitude = 0.5f) {
    return [=](long i, int) { return amplitude * static_cast<float>(std::sin(2 * M_PI * hz * i / rate)); };
}

/// Reads a whole sound file as interleaved floats.
inline std::vector<float> ReadSound(const std::string& path, SF_INFO* infoOut = nullptr) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr)
        return {};
    std::vector<float> out(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, out.data(), info.frames);
    sf_close(f);
    if (infoOut)
        *infoOut = info;
    return out;
}

/// A clip made in code: `frames` stereo frames from sample(frame, channel).
inline void Fill(platform::AudioClip& clip, long frames, const std::function<float(long, int)>& sample) {
    std::vector<float> data(static_cast<std::size_t>(frames * 2));
    for (long i = 0; i < frames; ++i) {
        data[static_cast<std::size_t>(2 * i)] = sample(i, 0);
        data[static_cast<std::size_t>(2 * i + 1)] = sample(i, 1);
    }
    platform::AudioClip::FillStereo(clip, std::move(data));
}

}  // namespace platform::test
