/*
 * Reads the pattern text line by line and builds a NotePattern, stopping at the first error with a
 * PatternError that carries file and line. Each line is stripped of its comment, split into words
 * and dispatched on its first word. Settings and notes go to the most recently opened track, so
 * the order of lines matters: a transposition or a switch to percussion affects only the notes
 * read after it. Repeat blocks are expanded into plain notes as they close. Checks that need the
 * whole file, such as notes lying inside the loop, run after the last line.
 */
#include "PatternParser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

namespace quibblo::tools {

namespace {

struct PercussionName {
    std::string_view name;
    int key;
};

// GM percussion keys under short names, so that a beat reads like a beat.
constexpr PercussionName PERCUSSION_NAMES[] = {
    {"highq", 27},       {"slap", 28},       {"scratchpush", 29}, {"scratchpull", 30},  {"sticks", 31},
    {"click", 32},       {"metronome", 33},  {"metrobell", 34},   {"kick2", 35},        {"kick", 36},
    {"rim", 37},         {"snare", 38},      {"clap", 39},        {"snare2", 40},       {"floortom", 41},
    {"hat", 42},         {"floortom2", 43},  {"pedalhat", 44},    {"lowtom", 45},       {"openhat", 46},
    {"midtom", 47},      {"midtom2", 48},    {"crash", 49},       {"hightom", 50},      {"ride", 51},
    {"china", 52},       {"ridebell", 53},   {"tamb", 54},        {"splash", 55},       {"cowbell", 56},
    {"crash2", 57},      {"vibraslap", 58},  {"ride2", 59},       {"hibongo", 60},      {"lobongo", 61},
    {"muteconga", 62},   {"conga", 63},      {"lowconga", 64},    {"hitimbale", 65},    {"lotimbale", 66},
    {"hiagogo", 67},     {"loagogo", 68},    {"cabasa", 69},      {"shaker", 70},       {"shortwhistle", 71},
    {"longwhistle", 72}, {"shortguiro", 73}, {"guiro", 74},       {"claves", 75},       {"hiwood", 76},
    {"lowood", 77},      {"mutecuica", 78},  {"cuica", 79},       {"mutetriangle", 80}, {"triangle", 81},
    {"jingle", 83},      {"castanets", 85},
};

// An open 'repeat' waiting for its 'end'. firstNote is an index into the current track's notes,
// which stays valid while that vector grows and reallocates.
struct RepeatBlock {
    double every;
    int times;
    std::size_t firstNote;
    int line;
};

// Converts the words of one line and reports errors against it. It holds a reference to the file
// name, so it must not outlive the string passed in.
class LineReader {
public:
    LineReader(const std::string& fileName, int line) : fileName(fileName), line(line) {}

    [[noreturn]] void Fail(const std::string& why) const {
        throw PatternError(fileName + ":" + std::to_string(line) + ": " + why);
    }

    double Number(std::string_view token, const char* what) const {
        double value = 0.0;
        const auto* end = token.data() + token.size();
        auto [ptr, ec] = std::from_chars(token.data(), end, value);
        // The whole token must be consumed, so '1.5x' fails although from_chars can read its
        // start. from_chars also accepts 'inf' and 'nan', hence the separate test for a finite
        // value.
        if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
            Fail(std::string("expected a number for ") + what + ", got '" + std::string(token) + "'");
        }
        return value;
    }

    int Integer(std::string_view token, const char* what, int low, int high) const {
        const double value = Number(token, what);
        // Reading through Number means that '64.0' and '1e2' count as whole numbers. The range is
        // tested on the double, so the cast below cannot overflow.
        if (value != std::floor(value) || value < low || value > high) {
            Fail(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                 std::to_string(high) + ", got '" + std::string(token) + "'");
        }
        return static_cast<int>(value);
    }

    int Pitch(std::string_view token) const {
        const int pitch = PatternParser::PitchFromName(token);
        // PitchFromName does not limit its result, so this catches both its -1 and keys beyond
        // MIDI, such as '200' or 'C10' (132).
        if (pitch < 0 || pitch > 127) {
            Fail("unknown pitch '" + std::string(token) + "'");
        }
        return pitch;
    }

    const std::string& fileName;
    int line;
};

// The returned views point into the caller's text. In Parse that is the current line's buffer, so
// the words are valid only until the next line is read; whatever must last longer, such as a track
// name, is copied into a string.
std::vector<std::string_view> SplitWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        std::size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        if (i > start) {
            words.push_back(text.substr(start, i - start));
        }
    }
    return words;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

int PatternParser::PitchFromName(std::string_view token) {
    if (token.empty()) {
        return -1;
    }
    // A leading digit settles that the token is a key number: it must be digits to the end, and
    // '62a' gives -1 instead of being tried as a name.
    if (std::isdigit(static_cast<unsigned char>(token[0]))) {
        int value = 0;
        auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
        return (ec == std::errc() && ptr == token.data() + token.size()) ? value : -1;
    }
    const std::string lower = Lower(token);
    for (const auto& entry : PERCUSSION_NAMES) {
        if (entry.name == lower) {
            return entry.key;
        }
    }
    // Semitones above C, indexed by letter. The table starts at 'a', so A and B hold 9 and 11
    // although they end the octave, which itself counts from C.
    static constexpr std::array<int, 7> PITCH_CLASSES{9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    const char letter = lower[0];
    if (letter < 'a' || letter > 'g') {
        return -1;
    }
    int pitch = PITCH_CLASSES[static_cast<std::size_t>(letter - 'a')];
    std::size_t i = 1;
    // Both '#' and 's' raise the note, so 'Cs4' equals 'C#4'.
    if (i < lower.size() && (lower[i] == '#' || lower[i] == 's')) {
        ++pitch;
        ++i;
    } else if (i < lower.size() && lower[i] == 'b' && i + 1 < lower.size()) {
        // The token is in lower case by now, so the first letter is the note and a 'b' after it is
        // the flat: 'Bb2' is 11 - 1 + 36 = 46, while 'b2' has no flat and gives 47.
        --pitch;
        ++i;
    }
    if (i >= lower.size()) {
        return -1;
    }
    int octave = 0;
    auto [ptr, ec] = std::from_chars(lower.data() + i, lower.data() + lower.size(), octave);
    if (ec != std::errc() || ptr != lower.data() + lower.size()) {
        return -1;
    }
    // Octave -1 starts at key 0, hence the + 1: C4 is 0 + 12 * 5 = 60. An accidental may cross the
    // octave, so 'Cb4' is 59 and 'B#4' is 72.
    return pitch + 12 * (octave + 1);
}

NotePattern PatternParser::Parse(std::string_view text, const std::string& fileName, int sampleRate) {
    NotePattern pattern;
    int globalTranspose = 0;
    bool tempoSeen = false;
    bool beatsSeen = false;
    // Used as a stack, so blocks can nest and 'end' closes the innermost one.
    std::vector<RepeatBlock> repeats;

    std::istringstream lines{std::string(text)};
    std::string rawLine;
    int lineNumber = 0;
    while (std::getline(lines, rawLine)) {
        ++lineNumber;
        LineReader reader(fileName, lineNumber);
        std::string_view line(rawLine);
        // A comment starts with a '#' at the start of a word, so that sharps (C#4) stay pitches.
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
                line = line.substr(0, i);
                break;
            }
        }
        const std::vector<std::string_view> words = SplitWords(line);
        if (words.empty()) {
            continue;
        }
        const std::string keyword = Lower(words[0]);
        // Checks the number of values after the keyword, which is why both bounds are one higher
        // than the counts given. It must run before a branch indexes into words.
        const auto need = [&](std::size_t low, std::size_t high) {
            if (words.size() < low + 1 || words.size() > high + 1) {
                reader.Fail("'" + keyword + "' takes " + std::to_string(low) +
                            (high != low ? " to " + std::to_string(high) : std::string()) + " values");
            }
        };
        // Looks up the current track at each call instead of storing a reference, because adding a
        // track can move the others in memory.
        const auto track = [&]() -> NoteTrack& {
            if (pattern.tracks.empty()) {
                reader.Fail("'" + keyword + "' must follow a 'track' line");
            }
            return pattern.tracks.back();
        };
        // The one way in for notes written by 'note' and 'seq', so both get the same length,
        // transposition and range checks. Whether the note fits in the loop is left for later,
        // since 'beats' may still follow.
        const auto addNote = [&](double start, double length, int pitch, int velocity) {
            NoteTrack& t = track();
            if (length <= 0.0) {
                reader.Fail("a note needs a positive length");
            }
            // Percussion keys select an instrument, so shifting them would change the sound, not
            // its pitch. For other tracks both shifts add up: -2 for the file and 12 for the track
            // raise a note by 10.
            if (!t.percussion) {
                pitch += globalTranspose + t.transpose;
            }
            if (pitch < 0 || pitch > 127) {
                reader.Fail("the note falls outside the MIDI range after transposing");
            }
            // The line number travels with the note so that the final loop check can point to
            // where it was written.
            t.notes.push_back(NoteEvent{start, length, pitch, velocity, lineNumber});
        };

        if (keyword == "tempo") {
            need(1, 1);
            pattern.tempo = reader.Number(words[1], "tempo");
            if (pattern.tempo <= 0.0 || pattern.tempo > 400.0) {
                reader.Fail("tempo must lie between 0 and 400 beats per minute");
            }
            tempoSeen = true;
        } else if (keyword == "beats") {
            need(1, 1);
            pattern.beatsPerLoop = reader.Number(words[1], "beats");
            if (pattern.beatsPerLoop <= 0.0 || pattern.beatsPerLoop > 256.0) {
                reader.Fail("beats per loop must lie between 0 and 256");
            }
            beatsSeen = true;
        } else if (keyword == "transpose") {
            need(1, 1);
            const int value = reader.Integer(words[1], "transpose", -48, 48);
            // Before the first 'track' the value applies to the whole file; afterwards it sets the
            // current track's own shift, on top of the global one.
            if (pattern.tracks.empty()) {
                globalTranspose = value;
            } else {
                track().transpose = value;
            }
        } else if (keyword == "track") {
            need(1, 1);
            // An open block's firstNote indexes the current track's notes, so changing tracks
            // inside it would make 'end' copy from the wrong list.
            if (!repeats.empty()) {
                reader.Fail("a 'repeat' block is still open (from line " +
                            std::to_string(repeats.back().line) + ")");
            }
            if (pattern.tracks.size() >= 16) {
                reader.Fail("at most 16 tracks fit on the synthesiser's channels");
            }
            pattern.tracks.push_back(NoteTrack{});
            pattern.tracks.back().name = std::string(words[1]);
        } else if (keyword == "program") {
            need(1, 1);
            track().program = reader.Integer(words[1], "program", 0, 127);
        } else if (keyword == "drums") {
            need(0, 1);
            NoteTrack& t = track();
            t.percussion = true;
            // Percussion sits in bank 128 here, which is also why 'bank' accepts values up to 128.
            // A later 'bank' or 'program' line on the same track overrides what is set here.
            t.bank = 128;
            t.program = words.size() > 1 ? reader.Integer(words[1], "kit", 0, 127) : 0;
        } else if (keyword == "bank") {
            need(1, 1);
            track().bank = reader.Integer(words[1], "bank", 0, 128);
        } else if (keyword == "volume") {
            need(1, 1);
            track().volume = reader.Integer(words[1], "volume", 0, 127);
        } else if (keyword == "pan") {
            need(1, 1);
            const double pan = reader.Number(words[1], "pan");
            if (pan < -1.0 || pan > 1.0) {
                reader.Fail("pan runs from -1 (left) to 1 (right)");
            }
            // Maps -1, 0 and 1 to 1, 64 and 127, so the centre is exact and both sides span 63
            // steps.
            track().pan = static_cast<int>(std::lround(64.0 + pan * 63.0));
        } else if (keyword == "reverb") {
            need(1, 1);
            track().reverb = reader.Integer(words[1], "reverb", 0, 127);
        } else if (keyword == "chorus") {
            need(1, 1);
            track().chorus = reader.Integer(words[1], "chorus", 0, 127);
        } else if (keyword == "scoop") {
            need(2, 2);
            track().scoopCents = reader.Number(words[1], "scoop cents");
            track().scoopBeats = reader.Number(words[2], "scoop beats");
            if (std::fabs(track().scoopCents) > 200.0 || track().scoopBeats < 0.0) {
                reader.Fail("a scoop bends at most 200 cents over a non-negative number of beats");
            }
        } else if (keyword == "vibrato") {
            need(3, 3);
            track().vibratoCents = reader.Number(words[1], "vibrato cents");
            track().vibratoHz = reader.Number(words[2], "vibrato rate");
            track().vibratoDelayBeats = reader.Number(words[3], "vibrato delay");
            if (std::fabs(track().vibratoCents) > 100.0 || track().vibratoHz <= 0.0 ||
                track().vibratoDelayBeats < 0.0) {
                reader.Fail("vibrato takes a depth up to 100 cents, a positive rate and a delay");
            }
        } else if (keyword == "swell") {
            need(1, 2);
            track().swellBeats = reader.Number(words[1], "swell beats");
            // Without a second value the swell starts from 60, not from the 127 that a track
            // without a 'swell' line keeps.
            track().swellFrom = words.size() > 2 ? reader.Integer(words[2], "swell start", 0, 127) : 60;
            if (track().swellBeats < 0.0) {
                reader.Fail("a swell needs a non-negative length");
            }
        } else if (keyword == "note") {
            need(4, 4);
            addNote(reader.Number(words[1], "start"), reader.Number(words[2], "length"),
                    reader.Pitch(words[3]), reader.Integer(words[4], "velocity", 1, 127));
        } else if (keyword == "seq") {
            // seq START STEP LENGTH VELOCITY : tokens
            if (words.size() < 6 || words[5] != ":") {
                reader.Fail("'seq' reads: seq START STEP LENGTH VELOCITY : tokens");
            }
            const double start = reader.Number(words[1], "start");
            const double step = reader.Number(words[2], "step");
            const double length = reader.Number(words[3], "length");
            const int velocity = reader.Integer(words[4], "velocity", 1, 127);
            if (step <= 0.0) {
                reader.Fail("a sequence needs a positive step");
            }
            NoteTrack& t = track();
            // The range [lastHitFirst, lastHitEnd) marks the notes of the latest hit, which '~'
            // extends. It starts empty, so a sequence cannot hold a note written on an earlier
            // line. Indices are used because adding notes can reallocate the vector.
            std::size_t lastHitFirst = t.notes.size();
            std::size_t lastHitEnd = t.notes.size();
            double position = start;
            for (std::size_t w = 6; w < words.size(); ++w) {
                const std::string_view token = words[w];
                // Bar lines are only for the eye: they take no time and do not interrupt a hold.
                if (token == "|") {
                    continue;
                }
                if (token == "~") {
                    if (lastHitFirst == lastHitEnd) {
                        reader.Fail("'~' needs a note before it to hold");
                    }
                    // Every note of a chord is held, and each further '~' adds one more step.
                    for (std::size_t n = lastHitFirst; n < lastHitEnd; ++n) {
                        t.notes[n].lengthBeats += step;
                    }
                    position += step;
                    continue;
                }
                if (token != ".") {
                    std::string_view pitches = token;
                    int hitVelocity = velocity;
                    // A velocity after the colon applies to this hit alone, and to all notes of
                    // its chord.
                    if (auto colon = token.find(':'); colon != std::string_view::npos) {
                        pitches = token.substr(0, colon);
                        hitVelocity = reader.Integer(token.substr(colon + 1), "velocity", 1, 127);
                    }
                    lastHitFirst = t.notes.size();
                    while (!pitches.empty()) {
                        const auto plus = pitches.find('+');
                        // Takes the pitch up to the next '+'. Without one, find returns npos and
                        // substr yields the whole remainder. All notes of the chord share the same
                        // position.
                        addNote(position, length, reader.Pitch(pitches.substr(0, plus)), hitVelocity);
                        pitches =
                            plus == std::string_view::npos ? std::string_view() : pitches.substr(plus + 1);
                    }
                    lastHitEnd = t.notes.size();
                } else {
                    // A rest empties the range, so a '~' straight after it is an error and does
                    // not lengthen the note before the rest.
                    lastHitFirst = lastHitEnd = t.notes.size();
                }
                position += step;
            }
        } else if (keyword == "repeat") {
            need(2, 2);
            const double every = reader.Number(words[1], "repeat distance");
            const int times = reader.Integer(words[2], "repeat count", 1, 256);
            if (every <= 0.0) {
                reader.Fail("a repeat needs a positive distance in beats");
            }
            // Remembers where the track's notes stand now; everything added from here to the
            // matching 'end' belongs to the block.
            repeats.push_back(RepeatBlock{every, times, track().notes.size(), lineNumber});
        } else if (keyword == "end") {
            need(0, 0);
            if (repeats.empty()) {
                reader.Fail("'end' without 'repeat'");
            }
            const RepeatBlock block = repeats.back();
            repeats.pop_back();
            NoteTrack& t = track();
            // Fixed before copying, so that the loop goes over the block's own notes and not over
            // the copies being appended. Notes from an inner block that has already closed are
            // included, which is what makes nesting work.
            const std::size_t last = t.notes.size();
            // Starts at 1 because the written notes are the first round: 'repeat 4 4' around a
            // note at beat 0 gives beats 0, 4, 8 and 12, and a count of 1 adds nothing.
            for (int copy = 1; copy < block.times; ++copy) {
                for (std::size_t n = block.firstNote; n < last; ++n) {
                    NoteEvent shifted = t.notes[n];
                    // The offset is taken from the original note each time, so rounding errors do
                    // not build up from copy to copy.
                    shifted.startBeat += block.every * copy;
                    t.notes.push_back(shifted);
                }
            }
        } else {
            reader.Fail("unknown keyword '" + std::string(words[0]) + "'");
        }
    }

    if (!repeats.empty()) {
        LineReader(fileName, repeats.back().line).Fail("'repeat' without 'end'");
    }
    if (!tempoSeen || !beatsSeen) {
        LineReader(fileName, lineNumber).Fail("a pattern needs both 'tempo' and 'beats'");
    }
    try {
        (void)pattern.LoopSamples(sampleRate);
    } catch (const std::runtime_error& e) {
        LineReader(fileName, 1).Fail(e.what());
    }
    // A note held past the loop's end is cut there: it would otherwise sound at the start of the same
    // loop (its tail is folded back), not of the loop that follows it. Only the reverb rings over.
    constexpr double EPSILON = 1e-9;
    for (NoteTrack& t : pattern.tracks) {
        for (NoteEvent& n : t.notes) {
            // A start equal to the loop's length belongs to the next round and is refused. The
            // small margin treats starts that miss either limit by a rounding error, as summed
            // steps can, as if they were on it.
            if (n.startBeat < -EPSILON || n.startBeat >= pattern.beatsPerLoop - EPSILON) {
                LineReader(fileName, n.line)
                    .Fail("a note of track '" + t.name + "' starts at beat " + std::to_string(n.startBeat) +
                          ", outside the loop of " + std::to_string(pattern.beatsPerLoop) + " beats");
            }
            // In a loop of 16 beats, a note at beat 15 with length 2 is cut to 1.
            n.lengthBeats = std::min(n.lengthBeats, pattern.beatsPerLoop - n.startBeat);
        }
    }
    return pattern;
}

}  // namespace quibblo::tools
