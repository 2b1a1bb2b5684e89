/*
 * Reads a whole input script into a list of commands, so that a mistake is found before anything
 * is played. Read fetches each line with ReadLine, SplitWords cuts it into words, and ParseLine
 * matches the first word against SHAPES and converts the others. Times become whole ticks of the
 * run's step, so the commands depend on the tickSeconds they were read with, and names become
 * indexes through Intern. The first bad line ends the reading with its number and message in the
 * ScriptError, and no Script is returned.
 */
#include "platform/app/Script.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/ui/KeyCode.h"

namespace platform {

std::string ScriptError::Describe(const std::string& file) const {
    return file + ":" + std::to_string(line) + ": " + message;
}

// Quotes let a name hold blanks or a '#': the line tap "New game" # start gives the words tap and
// New game. There is no escape, so a quoted name cannot contain a quote, and an empty pair of
// quotes gives an empty word. False only for a quote left open.
bool Script::SplitWords(const std::string& line, std::vector<std::string>& words, std::string& problem) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // Counting '\r' as a blank lets files with Windows line ends read the same.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                problem = "a name in quotes is not closed";
                return false;
            }
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            // A '#' also ends a bare word, so play#now gives play and the rest is a comment; a
            // quote inside a bare word is an ordinary character.
            std::size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
                   line[end] != '#')
                ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

namespace {

// Infinity and NaN are refused here, so the range checks and the rounding that follow work on real
// numbers.
bool ToDouble(const std::string& s, double& out) {
    return ParseDouble(s, out) && std::isfinite(out);
}

// The whole word must be the number: "12x", an empty word and a value too large for a long all
// fail. "-5" passes, and the caller has to refuse it.
bool ToLong(const std::string& s, long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// A name from the script as an error line quotes it.
std::string Quoted(const std::string& text) {
    return "\"" + Abridged(text) + "\"";
}

// One command's grammar. The argument counts leave out the command word, and usage is the text
// shown when the count is wrong.
struct Shape {
    const char* word;
    ScriptCommand::Kind kind;
    std::size_t minArgs, maxArgs;
    const char* usage;
};
// A new command needs a row here and a case in ParseLine's switch. Only drag has an optional
// argument.
constexpr Shape SHAPES[] = {
    {"wait", ScriptCommand::Kind::WAIT, 1, 1, "wait SECONDS"},
    {"frames", ScriptCommand::Kind::FRAMES, 1, 1, "frames N"},
    {"press", ScriptCommand::Kind::PRESS, 2, 2, "press X Y"},
    {"move", ScriptCommand::Kind::MOVE, 2, 2, "move X Y"},
    {"release", ScriptCommand::Kind::RELEASE, 2, 2, "release X Y"},
    {"tap", ScriptCommand::Kind::TAP, 1, 1, "tap NAME"},
    {"hold", ScriptCommand::Kind::HOLD, 2, 2, "hold NAME SECONDS"},
    {"drag", ScriptCommand::Kind::DRAG, 2, 3, "drag NAME1 NAME2 [SECONDS]"},
    {"swipe", ScriptCommand::Kind::SWIPE, 3, 3, "swipe NAME DX DY"},
    {"key", ScriptCommand::Kind::KEY, 1, 1, "key NAME"},
    {"screenshot", ScriptCommand::Kind::SCREENSHOT, 1, 1, "screenshot FILE"},
    {"quit", ScriptCommand::Kind::QUIT, 0, 0, "quit"},
};

constexpr double DEFAULT_DRAG_SECONDS = 0.3;
constexpr double SWIPE_SECONDS = 0.1;

// Ticks in a day of game time at this step; an int holds them at any step the program takes.
long TicksInADay(double tickSeconds) {
    // The smaller value is picked while both are doubles, so a very small step cannot overflow the
    // conversion.
    return static_cast<long>(
        std::min(MAX_GAME_SECONDS / tickSeconds, double(std::numeric_limits<int>::max())));
}

// Seconds below a day as whole ticks.
int TicksFor(double seconds, double tickSeconds) {
    // Rounds to the nearest tick: at a step of 1/240, 0.3 s is 72 ticks, and 0.001 s (0.24 of a
    // tick) becomes 0. The limit keeps a time just under a day from rounding past the day's ticks.
    return static_cast<int>(std::min<long>(std::llround(seconds / tickSeconds), TicksInADay(tickSeconds)));
}

// A time in seconds as ticks of the run's step; false with a message when it is not a time below a day.
bool ToTicks(const std::string& word, double tickSeconds, int& ticks, std::string& message) {
    double seconds = 0;
    if (!ToDouble(word, seconds) || seconds < 0) {
        message = "expected seconds, not " + Quoted(word);
        return false;
    }
    if (seconds >= MAX_GAME_SECONDS) {
        message =
            fmt::format("expected less than a day ({0} seconds), not {1}", MAX_GAME_SECONDS, Quoted(word));
        return false;
    }
    // Written only on success, so a failed word leaves ticks as it was.
    ticks = TicksFor(seconds, tickSeconds);
    return true;
}

// Two pixel coordinates (or distances); false with a message when either is not a number near the screen.
bool ToPixels(const std::string& a, const std::string& b, const char* usage, float& x, float& y,
              std::string& message) {
    double vx = 0, vy = 0;
    if (!ToDouble(a, vx) || !ToDouble(b, vy)) {
        message = std::string("expected: ") + usage;
        return false;
    }
    // Each value travels with its word so that the message can quote the one that is out of range.
    for (const auto& [value, word] : {std::pair{vx, &a}, std::pair{vy, &b}}) {
        // The sign is ignored, so leftward and upward distances pass as well as positions.
        if (std::fabs(value) > Script::MAX_PIXELS) {
            message = fmt::format("expected pixels within {0} of the screen, not {1}", Script::MAX_PIXELS,
                                  Quoted(*word));
            return false;
        }
    }
    x = static_cast<float>(vx);
    y = static_cast<float>(vy);
    return true;
}

// Reads one line, keeping at most Script::MAX_LINE + 1 characters of it; false at the end of the input.
bool ReadLine(std::istream& in, std::string& line) {
    line.clear();
    // The `true` stops the sentry from skipping white space; otherwise blank lines would vanish
    // and the line numbers in errors would be wrong.
    std::istream::sentry ok(in, true);
    if (!ok)
        return false;
    std::streambuf* buffer = in.rdbuf();
    for (;;) {
        int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // A last line without a newline is still returned; the eof bit makes the next call's
            // sentry fail, which ends Read's loop.
            in.setstate(std::ios::eofbit);
            return true;
        }
        if (c == '\n')
            return true;
        // The rest of an overlong line is read but not stored, which bounds the memory used. The
        // one character kept beyond MAX_LINE is how Read tells that the line was too long.
        if (line.size() <= Script::MAX_LINE)
            line.push_back(static_cast<char>(c));
    }
}

}  // namespace

// Equal names share an index: a, b, a gives 0, 1, 0. An index is the name's position in names, so
// entries there must not be moved or removed.
std::uint32_t Script::Intern(const std::string& name) {
    auto [it, added] = nameIndex.try_emplace(name, static_cast<std::uint32_t>(names.size()));
    if (added)
        names.push_back(name);
    return it->second;
}

// Expects at least one word in w. A command is appended only when all its arguments are good;
// names interned before a failure stay behind, but Read then drops the whole script.
bool Script::ParseLine(const std::vector<std::string>& w, int line, double tickSeconds,
                       std::string& message) {
    const Shape* shape = nullptr;
    for (const Shape& s : SHAPES)
        if (w[0] == s.word)
            shape = &s;
    if (!shape) {
        message = "unknown command " + Quoted(w[0]);
        return false;
    }
    std::size_t args = w.size() - 1;
    // The cases below index w without checking its size and rely on this test.
    if (args < shape->minArgs || args > shape->maxArgs) {
        message = std::string("expected: ") + shape->usage;
        return false;
    }

    ScriptCommand c;
    c.kind = shape->kind;
    c.line = line;
    bool ok = true;
    switch (c.kind) {
        case ScriptCommand::Kind::WAIT:
            ok = ToTicks(w[1], tickSeconds, c.ticks, message);
            break;
        case ScriptCommand::Kind::FRAMES: {
            long frames = 0;
            const long aDay = TicksInADay(tickSeconds);
            if (!ToLong(w[1], frames) || frames < 0) {
                message = "expected a number of ticks, not " + Quoted(w[1]);
                // aDay never exceeds the largest int, so a count below it fits into c.ticks.
                ok = false;
            } else if (frames >= aDay) {
                message = fmt::format("expected fewer ticks than a day of game time ({0}), not {1}", aDay,
                                      Quoted(w[1]));
                ok = false;
            } else {
                c.ticks = static_cast<int>(frames);
            }
            break;
        }
        case ScriptCommand::Kind::PRESS:
        case ScriptCommand::Kind::MOVE:
        case ScriptCommand::Kind::RELEASE:
            ok = ToPixels(w[1], w[2], shape->usage, c.x, c.y, message);
            break;
        case ScriptCommand::Kind::TAP:
        case ScriptCommand::Kind::SCREENSHOT:
            c.name = Intern(w[1]);
            break;
        case ScriptCommand::Kind::HOLD:
            c.name = Intern(w[1]);
            ok = ToTicks(w[2], tickSeconds, c.ticks, message);
            break;
        case ScriptCommand::Kind::DRAG:
            c.name = Intern(w[1]);
            c.target = Intern(w[2]);
            // The default stands unless a fourth word, the optional duration, replaces it.
            c.ticks = TicksFor(DEFAULT_DRAG_SECONDS, tickSeconds);
            if (w.size() == 4)
                ok = ToTicks(w[3], tickSeconds, c.ticks, message);
            break;
        case ScriptCommand::Kind::SWIPE:
            c.name = Intern(w[1]);
            c.ticks = TicksFor(SWIPE_SECONDS, tickSeconds);
            // For a swipe x and y hold a distance, not a position as for press, move and release.
            ok = ToPixels(w[2], w[3], shape->usage, c.x, c.y, message);
            break;
        case ScriptCommand::Kind::KEY:
            if (std::optional<KeyCode> key = KeyNamed(w[1])) {
                // A key has no duration, so ticks carries the key code instead; whoever reads a
                // command must look at its kind first.
                c.ticks = static_cast<int>(*key);
            } else {
                message = "no key named " + Quoted(w[1]) +
                          " (Tab, Return, Escape, Space, Left, Right, Up, Down, a letter or a digit)";
                ok = false;
            }
            break;
        case ScriptCommand::Kind::QUIT:
            break;
    }
    if (ok)
        commands.push_back(c);
    return ok;
}

std::optional<Script> Script::Read(std::istream& in, double tickSeconds, ScriptError& error) {
    Script script;
    std::string line;
    std::vector<std::string> words;
    long number = 0;
    while (ReadLine(in, line)) {
        // Commands carry their line as an int, so the count is tested before it is narrowed.
        if (++number > std::numeric_limits<int>::max()) {
            error = {std::numeric_limits<int>::max(), "the script has too many lines"};
            return std::nullopt;
        }
        const int n = static_cast<int>(number);
        if (line.size() > MAX_LINE) {
            error = {n, fmt::format("the line is longer than {0} characters", MAX_LINE)};
            return std::nullopt;
        }
        std::string problem;
        if (!SplitWords(line, words, problem)) {
            error = {n, problem};
            return std::nullopt;
        }
        // Blank and comment-only lines give no words; they are skipped here but have already been
        // counted.
        if (!words.empty() && !script.ParseLine(words, n, tickSeconds, problem)) {
            error = {n, problem};
            return std::nullopt;
        }
    }
    if (in.bad()) {
        error = {static_cast<int>(number), "the script cannot be read to its end"};
        return std::nullopt;
    }
    // Only needed while reading; the commands refer to names by index from here on.
    script.nameIndex = {};
    return script;
}

std::optional<Script> Script::Parse(const std::string& text, double tickSeconds, ScriptError& error) {
    std::istringstream in(text);
    return Read(in, tickSeconds, error);
}

}  // namespace platform
