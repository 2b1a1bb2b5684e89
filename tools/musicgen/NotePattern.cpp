/*
 * Converts beats to samples at the pattern's tempo, insisting on a whole number for the loop's
 * length but rounding for single beats.
 */
#include "NotePattern.h"

#include <cmath>
#include <stdexcept>

namespace quibblo::tools {

long long NotePattern::LoopSamples(int sampleRate) const {
    const double exact = beatsPerLoop * 60.0 / tempo * sampleRate;
    const double whole = std::round(exact);
    // The tolerance absorbs floating-point error: 16 beats at 100 bpm and 48000 Hz give 460800,
    // while 7 beats at 110 bpm give about 183272.7 and throw.
    if (std::fabs(exact - whole) > 1e-6) {
        throw std::runtime_error("a loop of " + std::to_string(beatsPerLoop) + " beats at " +
                                 std::to_string(tempo) + " bpm is not a whole number of samples");
    }
    return static_cast<long long>(whole);
}

long long NotePattern::BeatToSample(double beat, int sampleRate) const {
    return std::llround(beat * 60.0 / tempo * sampleRate);
}

}  // namespace quibblo::tools
