#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "NotePattern.h"

namespace quibblo::tools {

// A pattern file that cannot be read; the message names the file and the line.
class PatternError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the note-pattern text format described in assets/music/README.md.
class PatternParser {
public:
    // Parses a whole file's text; fileName only appears in error messages. Throws PatternError.
    static NotePattern Parse(std::string_view text, const std::string& fileName, int sampleRate = 48000);
    // MIDI key of a note name ("C4" = 60, "F#3", "Bb2"), a number ("62"), or a GM percussion name
    // ("kick", "snare", "hat"). Returns -1 when the token is none of these.
    static int PitchFromName(std::string_view token);
};

}  // namespace quibblo::tools
