#pragma once

#include <string>
#include <vector>

#include "NotePattern.h"

namespace quibblo::tools {

// Audio of one loop: interleaved stereo floats, exactly one loop long.
struct RenderedLoop {
    int sampleRate = 48000;
    int channels = 2;
    long long frames = 0;
    std::vector<float> samples;
};

// Plays a note pattern through the software synthesiser and folds the ringing-out back over the start,
// so that the loop joined to itself sounds as if it had always been playing.
class LoopRenderer {
public:
    LoopRenderer(std::string soundFontPath, int sampleRate);

    // Throws std::runtime_error when the sound font or one of the pattern's instruments is missing.
    RenderedLoop Render(const NotePattern& pattern) const;
    // A short sound rather than a loop: the pattern's notes and their ringing-out, not folded back, cut
    // where the sound has fallen below -60 dB of its peak and faded over its last 10 ms.
    RenderedLoop RenderOneShot(const NotePattern& pattern) const;

    // Adds every sample after the first loopFrames frames onto the loop, one loop length at a time,
    // and shortens the buffer to one loop.
    static void WrapTail(std::vector<float>& interleaved, long long loopFrames, int channels);

private:
    // The loop and the tail after it, as the synthesiser played them.
    std::vector<float> RenderWithTail(const NotePattern& pattern, long long& loopFrames) const;

    std::string soundFontPath;
    int sampleRate;
};

}  // namespace quibblo::tools
