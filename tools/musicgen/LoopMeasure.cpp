/*
 * Measures the loudness and peaks of a loop and the jump where its end meets its start.
 * MeasureFile passes the interleaved floats from ReadFile to Measure, which also takes audio
 * already in memory. Measure uses libebur128 for loudness and true peak, then scans the samples
 * itself for the sample peak and the steps between neighbouring frames.
 */
#include "LoopMeasure.h"

#include <ebur128.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace quibblo::tools {

namespace {

struct LoudnessDeleter {
    void operator()(ebur128_state* s) const { ebur128_destroy(&s); }
};

// Largest jump in any one channel between two frames: from (0.1, 0.2) to (0.1, -0.1) it is 0.3.
// Both indices count frames, not values, and must be below the frame count.
double Step(const std::vector<float>& x, std::size_t channels, std::size_t from, std::size_t to) {
    double step = 0.0;
    for (std::size_t c = 0; c < channels; ++c) {
        step = std::max(step, static_cast<double>(std::fabs(x[to * channels + c] - x[from * channels + c])));
    }
    return step;
}

}  // namespace

LoopMeasurement LoopMeasure::Measure(const std::vector<float>& interleaved, int channels, int sampleRate) {
    // The modulo runs only once channels is known to be positive.
    if (channels <= 0 || sampleRate <= 0 || interleaved.size() % static_cast<std::size_t>(channels) != 0) {
        throw std::runtime_error("the audio has no whole number of frames");
    }
    LoopMeasurement m;
    m.sampleRate = sampleRate;
    m.channels = channels;
    const auto ch = static_cast<std::size_t>(channels);
    const std::size_t frames = interleaved.size() / ch;
    m.frames = static_cast<long long>(frames);
    if (frames == 0) {
        m.integratedLufs = -HUGE_VAL;
        m.truePeakDbtp = -HUGE_VAL;
        return m;
    }

    std::unique_ptr<ebur128_state, LoudnessDeleter> state(
        ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(sampleRate),
                     EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    if (!state) {
        throw std::runtime_error("cannot start the loudness meter");
    }
    if (ebur128_add_frames_float(state.get(), interleaved.data(), frames) != EBUR128_SUCCESS) {
        throw std::runtime_error("the loudness meter rejected the audio");
    }
    if (ebur128_loudness_global(state.get(), &m.integratedLufs) != EBUR128_SUCCESS) {
        throw std::runtime_error("cannot compute the integrated loudness");
    }
    double peak = 0.0;
    for (unsigned c = 0; c < static_cast<unsigned>(channels); ++c) {
        double channelPeak = 0.0;
        if (ebur128_true_peak(state.get(), c, &channelPeak) != EBUR128_SUCCESS) {
            throw std::runtime_error("cannot compute the true peak");
        }
        peak = std::max(peak, channelPeak);
    }
    // libebur128 gives the peak as a linear factor: 1.0 becomes 0 dB and 0.5 about -6.02 dB. The
    // test keeps silence away from log10(0).
    m.truePeakDbtp = peak > 0.0 ? 20.0 * std::log10(peak) : -HUGE_VAL;
    for (float v : interleaved) {
        m.samplePeak = std::max(m.samplePeak, static_cast<double>(std::fabs(v)));
    }

    m.boundaryStep = Step(interleaved, ch, frames - 1, 0);
    // At most half the loop, so the two windows never overlap. With 1000 frames nearby is 480, and
    // the steps compared are those up to frame 479 and those from frame 520 on. Below four frames
    // there are none and nearbyStep stays 0.
    const std::size_t nearby = std::min<std::size_t>(NEARBY_FRAMES, frames / 2);
    for (std::size_t i = 0; i + 1 < nearby; ++i) {
        m.nearbyStep = std::max(m.nearbyStep, Step(interleaved, ch, i, i + 1));
        m.nearbyStep = std::max(m.nearbyStep, Step(interleaved, ch, frames - 2 - i, frames - 1 - i));
    }
    return m;
}

std::vector<float> LoopMeasure::ReadFile(const std::string& path, int& channels, int& sampleRate) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    }
    std::vector<float> samples(static_cast<std::size_t>(info.frames) *
                               static_cast<std::size_t>(info.channels));
    // Counts frames, not values, hence the comparison with info.frames. The file is closed before
    // that check so that the throw does not leave it open.
    const sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    if (read != info.frames) {
        throw std::runtime_error(path + ": the file ends early");
    }
    channels = info.channels;
    sampleRate = info.samplerate;
    return samples;
}

LoopMeasurement LoopMeasure::MeasureFile(const std::string& path) {
    int channels = 0;
    int sampleRate = 0;
    const std::vector<float> samples = ReadFile(path, channels, sampleRate);
    return Measure(samples, channels, sampleRate);
}

}  // namespace quibblo::tools
