#pragma once

#include <string>
#include <vector>

namespace quibblo::tools {

// One note of a loop, in beats from the loop's start.
struct NoteEvent {
    double startBeat = 0.0;
    double lengthBeats = 0.0;
    int pitch = 60;  // MIDI key; on a percussion track, the GM percussion key
    int velocity = 100;
    int line = 0;  // source line, for messages
};

// One instrument of a loop: a synthesiser channel with its sound and its shaping.
struct NoteTrack {
    std::string name;
    bool percussion = false;  // plays the GM percussion bank (MIDI channel 10 sounds)
    int program = 0;          // GM program 0..127 (GM's 1-based number minus one), or the kit on percussion
    int bank = 0;
    int volume = 100;  // CC 7
    int pan = 64;      // CC 10, 0 left .. 127 right
    int reverb = 40;   // CC 91
    int chorus = 0;    // CC 93
    int transpose = 0;
    // Sung shaping: a slide up into each note, a delayed vibrato, and a syllable swell.
    double scoopCents = 0.0;
    double scoopBeats = 0.0;
    double vibratoCents = 0.0;
    double vibratoHz = 5.5;
    double vibratoDelayBeats = 0.0;
    double swellBeats = 0.0;
    int swellFrom = 127;  // CC 11 value at the note's start while swelling
    std::vector<NoteEvent> notes;
};

// A loop as written in a pattern file.
struct NotePattern {
    double tempo = 100.0;
    double beatsPerLoop = 16.0;
    std::vector<NoteTrack> tracks;

    // The loop's length in samples; the parser only accepts tempos where this is a whole number.
    long long LoopSamples(int sampleRate) const;
    // The sample at which a beat of the loop falls, rounded to the nearest sample.
    long long BeatToSample(double beat, int sampleRate) const;
};

}  // namespace quibblo::tools
