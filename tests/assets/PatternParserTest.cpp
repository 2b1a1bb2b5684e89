/*
 * Feeds short pattern texts to the parser and checks the notes, lengths and error messages that
 * come out. Most tests put a fixed tempo and beat count before a few track lines and then read the
 * parsed tracks; those that need other header lines, or faulty ones, pass a whole text. Positions
 * are in beats from the loop's start, and turn into samples only when a sample rate is given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PatternParser.h"

namespace quibblo::tools {
namespace {

constexpr const char* HEADER = "tempo 100\nbeats 16\n";

NotePattern ParseBody(const std::string& body) {
    return PatternParser::Parse(HEADER + body, "test.txt");
}

TEST(PatternParserTest, PitchNamesAndPercussionNames) {
    struct Case {
        const char* token;
        int pitch;
    };
    // A named pitch is 12 * (octave + 1) plus its semitone: Bb2 gives 36 + 10 = 46. The minus in
    // B-1 belongs to the octave, so it gives 0 + 11. Plain numbers pass unchanged, letter case
    // does not matter, and a name without an octave or with trailing letters gives -1.
    const std::vector<Case> cases{
        {"C4", 60},          {"c4", 60}, {"A4", 69},   {"F#3", 54},   {"Bb2", 46}, {"B-1", 11},
        {"C-1", 0},          {"62", 62}, {"kick", 36}, {"SNARE", 38}, {"hat", 42}, {"shaker", 70},
        {"scratchpush", 29}, {"H4", -1}, {"C", -1},    {"drum", -1},  {"", -1},    {"4x", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PatternParser::PitchFromName(c.token), c.pitch) << c.token;
    }
}

TEST(PatternParserTest, SequenceHoldsRestsChordsAndVelocities) {
    // The numbers are start 2, step 0.5, length 0.25 and velocity 90. Each '~' adds a whole step
    // to the length, so C4 lasts 0.25 + 0.5 = 0.75. The rest takes beat 3, the bar mark takes no
    // time, and ':70' replaces the velocity for both notes of the chord.
    const NotePattern p = ParseBody("track t\nseq 2 0.5 0.25 90 : C4 ~ . E4+G4:70 | ~ B3\n");
    ASSERT_EQ(p.tracks.size(), 1u);
    const auto& n = p.tracks[0].notes;
    ASSERT_EQ(n.size(), 4u);
    // C4 is held for one more step; the chord starts after the rest, is held by the '~' after the bar
    // mark, and B3 follows it.
    EXPECT_DOUBLE_EQ(n[0].startBeat, 2.0);
    EXPECT_DOUBLE_EQ(n[0].lengthBeats, 0.75);
    EXPECT_EQ(n[0].velocity, 90);
    for (int i : {1, 2}) {
        EXPECT_DOUBLE_EQ(n[i].startBeat, 3.5);
        EXPECT_DOUBLE_EQ(n[i].lengthBeats, 0.75);
        EXPECT_EQ(n[i].velocity, 70);
    }
    EXPECT_EQ(n[1].pitch, 64);
    EXPECT_EQ(n[2].pitch, 67);
    EXPECT_DOUBLE_EQ(n[3].startBeat, 4.5);
    EXPECT_EQ(n[3].pitch, 59);
}

TEST(PatternParserTest, RepeatsNestAndShiftEveryCopy) {
    // A repeat gives its period and then its count. The inner one puts C4 at 0 and 1, D4 joins at
    // 3, and the outer one copies all three 4 beats later, to 4, 5 and 7.
    const NotePattern p = ParseBody(
        "track t\nrepeat 4 2\n  repeat 1 2\n    note 0 0.5 C4 100\n  end\n"
        "  note 3 0.5 D4 100\nend\n");
    std::vector<double> starts;
    for (const auto& n : p.tracks[0].notes) {
        starts.push_back(n.startBeat);
    }
    // Sorted because the test is about where the copies start, not the order they are stored in.
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<double>{0, 1, 3, 4, 5, 7}));
}

TEST(PatternParserTest, TransposeMovesPitchedTracksButNotDrums) {
    const NotePattern p = PatternParser::Parse(
        "transpose 2\ntempo 100\nbeats 16\ntrack a\ntranspose -12\nnote 0 1 C4 100\ntrack b\ndrums\nnote 0 1 "
        "kick 100\n",
        "test.txt");
    // The pattern's and the track's transpose add up: 60 + 2 - 12 = 50. A drum's number picks an
    // instrument rather than a pitch, so the kick stays at 36.
    EXPECT_EQ(p.tracks[0].notes[0].pitch, 50);
    EXPECT_EQ(p.tracks[1].notes[0].pitch, 36);
    EXPECT_TRUE(p.tracks[1].percussion);
    EXPECT_EQ(p.tracks[1].bank, 128);
}

TEST(PatternParserTest, CommentsStartAtAWordButSharpsArePitches) {
    const NotePattern p =
        ParseBody("track t # the lead\n# a whole comment line\nnote 0 1 C#4 100 #note 2 1 D4 100\n");
    ASSERT_EQ(p.tracks[0].notes.size(), 1u);
    EXPECT_EQ(p.tracks[0].notes[0].pitch, 61);
}

TEST(PatternParserTest, NoteHeldPastTheLoopEndIsCutThere) {
    // The note would end at beat 19 of 16, so just the one beat from 15 to 16 is left.
    const NotePattern p = ParseBody("track t\nnote 15 4 C4 100\n");
    EXPECT_DOUBLE_EQ(p.tracks[0].notes[0].lengthBeats, 1.0);
}

TEST(PatternParserTest, LoopLengthIsExactInSamples) {
    const NotePattern p = ParseBody("");
    // 16 beats of 28800 samples each; a pattern without tracks still has its length.
    EXPECT_EQ(p.LoopSamples(48000), 460800);
    EXPECT_EQ(p.BeatToSample(1.5, 48000), 43200);
}

TEST(PatternParserTest, ErrorsNameTheLineAndTheReason) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // A note may run past the end but not start there, so beat 16 of 16 is refused. An open
    // 'repeat' is reported at the line that opened it. Tempo 97 fails because 16 beats come to
    // about 475051.55 samples at 48 kHz, not a whole number. A missing 'tempo' has no line to
    // name.
    const std::vector<Case> cases{
        {"tempo 100\nbeats 16\ntrack t\nwobble 3\n", "test.txt:4: unknown keyword 'wobble'"},
        {"tempo 100\nbeats 16\nnote 0 1 C4 100\n", "test.txt:3: 'note' must follow a 'track' line"},
        {"tempo 100\nbeats 16\ntrack t\nnote 16 1 C4 100\n",
         "test.txt:4: a note of track 't' starts at beat"},
        {"tempo 100\nbeats 16\ntrack t\nnote 0 1 Q4 100\n", "test.txt:4: unknown pitch 'Q4'"},
        {"tempo 100\nbeats 16\ntrack t\nnote 0 1 C4 128\n", "test.txt:4: velocity must be a whole number"},
        {"tempo 100\nbeats 16\ntrack t\nrepeat 4 2\nnote 0 1 C4 100\n", "test.txt:4: 'repeat' without 'end'"},
        {"tempo 100\nbeats 16\ntrack t\nend\n", "test.txt:4: 'end' without 'repeat'"},
        {"tempo 100\nbeats 16\ntrack t\nseq 0 0.5 0.5 90 : ~ C4\n", "test.txt:4: '~' needs a note"},
        {"tempo 100\nbeats 16\ntrack t\nseq 0 0.5 0.5 90 C4\n", "test.txt:4: 'seq' reads"},
        {"tempo 97\nbeats 16\n", "test.txt:1: a loop of"},
        {"beats 16\n", "a pattern needs both 'tempo' and 'beats'"},
    };
    for (const Case& c : cases) {
        try {
            (void)PatternParser::Parse(c.text, "test.txt");
            ADD_FAILURE() << "no error for:\n" << c.text;
        } catch (const PatternError& e) {
            // Searching within the message lets a case give only its telling part, such as the
            // position and first words.
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
                << "got: " << e.what() << "\nwanted: " << c.expected;
        }
    }
}

}  // namespace
}  // namespace quibblo::tools
