#pragma once
// Scripted input for tests and demos: one command a line, '#' starts a comment, names with spaces in
// double quotes.
//   wait S              advance S seconds of game time
//   frames N            advance N ticks
//   press X Y           pointer down at screen pixel (X, Y), origin at the top left as in a screenshot
//   move X Y            pointer moves there
//   release X Y         pointer up there
//   tap NAME            press and release at the centre of the first active object of that name
//   drag NAME1 NAME2 [S] press at NAME1's centre, move to NAME2's centre in steps over S seconds
//                       (default 0.3), release
//   swipe NAME DX DY    press at NAME's centre, move by DX, DY pixels (positive DY is up), release
//   screenshot FILE     write the screen to a PNG file
//   quit                quit as a player would
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ScriptCommand {
    enum class Kind { WAIT, FRAMES, PRESS, MOVE, RELEASE, TAP, DRAG, SWIPE, SCREENSHOT, QUIT };
    Kind kind = Kind::WAIT;
    int line = 0;
    double seconds = 0;  // wait, drag
    long frames = 0;     // frames
    float x = 0, y = 0;  // press, move, release; swipe's DX, DY
    std::string name;    // tap, drag (from), swipe; screenshot's file
    std::string target;  // drag (to)
};

struct ScriptError {
    int line = 0;
    std::string message;
    /// "script.txt:3: unknown command "jump""
    std::string Describe(const std::string& file) const;
};

class Script {
public:
    /// Parses a whole script; on the first bad line returns no commands and sets error.
    static std::optional<std::vector<ScriptCommand>> Parse(const std::string& text, ScriptError& error);
    /// Splits one line into words: blanks separate, double quotes keep blanks, '#' outside quotes ends it.
    static bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& problem);
};

}  // namespace platform
