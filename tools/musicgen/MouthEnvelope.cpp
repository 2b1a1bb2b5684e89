/*
 * Turns a loop's samples into a loudness curve of 60 values per second and writes such a curve as
 * JSON. Compute takes the RMS of each slice over all channels together, places it on a decibel
 * scale relative to the loudest slice, and then smooths the falls. WriteJson only formats what it
 * is given and keeps no link to Compute.
 */
#include "MouthEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace quibblo::tools {

std::vector<float> MouthEnvelope::Compute(const std::vector<float>& interleaved, int channels,
                                          int sampleRate) {
    const auto ch = static_cast<std::size_t>(channels);
    const std::size_t frames = interleaved.size() / ch;
    const auto perFrame = static_cast<std::size_t>(sampleRate / FRAME_RATE);
    // Rounds up so that a leftover slice still gets a value: at 48000 Hz a slice is 800 frames, so
    // 1000 frames give (1000 + 799) / 800 = 2, the second covering 200.
    const std::size_t count = (frames + perFrame - 1) / perFrame;
    std::vector<double> rms(count, 0.0);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t begin = k * perFrame;
        const std::size_t end = std::min(frames, begin + perFrame);
        double sum = 0.0;
        for (std::size_t i = begin * ch; i < end * ch; ++i) {
            sum += static_cast<double>(interleaved[i]) * interleaved[i];
        }
        rms[k] = std::sqrt(sum / static_cast<double>((end - begin) * ch));
    }
    const double loudest = count > 0 ? *std::max_element(rms.begin(), rms.end()) : 0.0;
    std::vector<float> values(count, 0.0f);
    // Silent and empty input leave here, before anything is divided by the loudest level.
    if (loudest <= 0.0) {
        return values;
    }
    std::vector<double> open(count);
    for (std::size_t k = 0; k < count; ++k) {
        // Half the loudest RMS is about -6 dB, which gives 1 - 6/36 = 0.83. A silent slice avoids
        // log10(0) and lands on 0.
        const double db = rms[k] > 0.0 ? 20.0 * std::log10(rms[k] / loudest) : -RANGE_DB;
        open[k] = std::clamp(1.0 + db / RANGE_DB, 0.0, 1.0);
    }
    // Two passes, so that the first frames carry the release of the loop's last ones.
    double held = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t k = 0; k < count; ++k) {
            // Rises at once but loses at most a fifth per frame: a 1 followed by silence gives
            // 0.8, 0.64, 0.512.
            held = std::max(open[k], held * RELEASE);
            values[k] = static_cast<float>(held);
        }
    }
    return values;
}

void MouthEnvelope::WriteJson(const std::string& path, const std::vector<float>& values, int sampleRate,
                              long long loopSamples) {
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        throw std::runtime_error(path + ": cannot write the envelope");
    }
    out << "{\"frameRate\":" << FRAME_RATE << ",\"sampleRate\":" << sampleRate
        << ",\"loopSamples\":" << loopSamples << ",\"values\":[";
    char number[16];
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::snprintf(number, sizeof number, "%.3f", static_cast<double>(values[i]));
        out << (i ? "," : "") << number;
    }
    out << "]}\n";
    if (!out) {
        throw std::runtime_error(path + ": cannot write the envelope");
    }
}

}  // namespace quibblo::tools
