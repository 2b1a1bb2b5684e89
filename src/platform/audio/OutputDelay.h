#pragma once
// OutputDelay: holds the finished output back by a fixed number of frames, as a wireless headset or a TV's
// sound bar does, so that the latency calibration can be tried and tested against a delay the game is
// not told about ("--audio-output-delay S"). The mix itself, its samples and its trace, are untouched;
// only what leaves for the speakers (and the recording of it) comes later.
//
// Runs on the audio thread in a window: its buffer is made once, and Process neither locks nor allocates.
#include <cstdint>
#include <vector>

namespace platform {

class OutputDelay {
public:
    /// frames of stereo delay; 0 passes the output through.
    explicit OutputDelay(int frames = 0);

    int Frames() const { return static_cast<int>(line.size() / 2); }
    /// Delays `frames` interleaved stereo frames in place: what comes out is what went in Frames() ago,
    /// silence at first.
    void Process(float* interleaved, int frames);

private:
    std::vector<float> line;  // a ring of the last Frames() frames
    std::size_t at = 0;
};

}  // namespace platform
