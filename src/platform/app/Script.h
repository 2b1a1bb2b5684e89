#pragma once
// Scripted input for tests and demos: one command a line, '#' starts a comment, names with spaces in
// double quotes.
//   wait S              advance S seconds of game time
//   frames N            advance N ticks
//   press X Y           pointer down at screen pixel (X, Y), origin at the top left as in a screenshot
//   move X Y            pointer moves there
//   release X Y         pointer up there
//   tap NAME            press and release at the centre of the first active object of that name
//   hold NAME S         press there, and release there S seconds later
//   drag NAME1 NAME2 [S] press at NAME1's centre, move to NAME2's centre in steps over S seconds
//                       (default 0.3), release
//   swipe NAME DX DY    press at NAME's centre, move by DX, DY pixels (positive DY is up), release
//   key NAME            press a keyboard key and, one tick later, release it (Tab, Return, Escape, Space,
//                       Left, Right, Up, Down, a letter or a digit)
//   screenshot FILE     write the screen to a PNG file
//   quit                quit as a player would
// Every number is checked when the script is read: times are finite and last less than a day of game
// time, pixels lie within a million of the screen. A script may be millions of lines long: it is read a
// line at a time into small commands, and each name is kept once however often it is used.
#include <cstdint>
#include <deque>
#include <istream>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

/// Waits, drags and headless runs last less than this much game time (a day): anything longer is a
/// typing mistake, and would only hang the run.
constexpr double MAX_GAME_SECONDS = 86400.0;

struct ScriptCommand {
    enum class Kind : std::uint8_t {
        WAIT,
        FRAMES,
        PRESS,
        MOVE,
        RELEASE,
        TAP,
        HOLD,
        DRAG,
        SWIPE,
        KEY,
        SCREENSHOT,
        QUIT
    };
    Kind kind = Kind::WAIT;
    int line = 0;
    int ticks = 0;  // wait, frames, hold; drag and swipe: the ticks their moves are spread over; key: its
                    // KeyCode
    float x = 0, y = 0;        // press, move, release; swipe's DX, DY
    std::uint32_t name = 0;    // tap, hold, drag (from), swipe; screenshot's file: an index into Script::Name
    std::uint32_t target = 0;  // drag (to)
};
static_assert(sizeof(ScriptCommand) <= 28, "a script of millions of lines holds millions of these");

struct ScriptError {
    int line = 0;
    std::string message;
    /// "script.txt:3: unknown command "jump""
    std::string Describe(const std::string& file) const;
};

/// A script read and checked: its commands, with times already counted in ticks of the run's step.
class Script {
public:
    /// Lines longer than this are refused before they are held whole.
    static constexpr std::size_t MAX_LINE = 4096;
    /// Pixel positions and swipe distances stay within this many pixels.
    static constexpr double MAX_PIXELS = 1e6;

    /// Reads a script a line at a time; on the first bad line (or a read error) returns nothing and sets
    /// error. tickSeconds is the run's logic step, which waits and gestures are counted in.
    static std::optional<Script> Read(std::istream& in, double tickSeconds, ScriptError& error);
    /// Read from text in memory.
    static std::optional<Script> Parse(const std::string& text, double tickSeconds, ScriptError& error);
    /// Splits one line into words: blanks separate, double quotes keep blanks, '#' outside quotes ends it.
    static bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& problem);

    const std::deque<ScriptCommand>& Commands() const { return commands; }
    /// The name a command refers to by index; index 0 is the empty name.
    const std::string& Name(std::uint32_t index) const { return names[index]; }
    /// Different names in the script, the empty one included.
    std::size_t NameCount() const { return names.size(); }

private:
    /// Parses one line's words into a command (or nothing, for a blank line); false with a message.
    bool ParseLine(const std::vector<std::string>& words, int line, double tickSeconds, std::string& message);
    std::uint32_t Intern(const std::string& name);

    std::deque<ScriptCommand> commands;  // a deque grows without copying what it holds
    std::vector<std::string> names{std::string()};
    std::unordered_map<std::string, std::uint32_t> nameIndex;  // while reading only
};

}  // namespace platform
