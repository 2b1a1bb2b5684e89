#pragma once

#include <string>
#include <vector>

namespace quibblo::tools {

// How far a singer's mouth is open at each video frame of a loop, from the loop's own loudness.
class MouthEnvelope {
public:
    static constexpr int FRAME_RATE = 60;
    static constexpr double RANGE_DB = 36.0;  // from the loop's loudest frame down to a closed mouth
    static constexpr double RELEASE = 0.8;    // per frame: the mouth closes a little slower than it opens

    // One value in 0..1 per 1/60 s of the loop (the last frame may be partial). The loudest frame gives
    // 1; a frame RANGE_DB quieter, or silence, gives 0. Smoothing runs around the loop, as it repeats.
    static std::vector<float> Compute(const std::vector<float>& interleaved, int channels, int sampleRate);
    // Writes {"frameRate":60,"sampleRate":..,"loopSamples":..,"values":[..]}; throws on failure.
    static void WriteJson(const std::string& path, const std::vector<float>& values, int sampleRate,
                          long long loopSamples);
};

}  // namespace quibblo::tools
