#pragma once

#include <string>
#include <vector>

namespace quibblo::tools {

// What a listener would check of one loop: its length, loudness, peak and the join at its boundary.
struct LoopMeasurement {
    int sampleRate = 0;
    int channels = 0;
    long long frames = 0;
    double integratedLufs = 0.0;  // EBU R 128 integrated loudness of one pass
    double truePeakDbtp = 0.0;    // highest inter-sample peak, dB relative to full scale
    double samplePeak = 0.0;      // highest absolute sample value
    // The step from the last frame back to the first, and the largest step among the frames near the
    // boundary on either side of it: a click shows as a boundary step far above its neighbours.
    double boundaryStep = 0.0;
    double nearbyStep = 0.0;
};

// Measures loops the same way when they are made and when they are checked.
class LoopMeasure {
public:
    static constexpr int NEARBY_FRAMES = 480;  // 10 ms on each side of the boundary

    static LoopMeasurement Measure(const std::vector<float>& interleaved, int channels, int sampleRate);
    // Reads an audio file with libsndfile; throws std::runtime_error naming the file on failure.
    static LoopMeasurement MeasureFile(const std::string& path);
    // Reads an audio file into interleaved floats; throws std::runtime_error naming the file on failure.
    static std::vector<float> ReadFile(const std::string& path, int& channels, int& sampleRate);
};

}  // namespace quibblo::tools
