#include "platform/app/Script.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace platform {

std::string ScriptError::Describe(const std::string& file) const {
    return file + ":" + std::to_string(line) + ": " + message;
}

bool Script::SplitWords(const std::string& line, std::vector<std::string>& words, std::string& problem) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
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

bool ToDouble(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

bool ToLong(const std::string& s, long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

struct Shape {
    const char* word;
    ScriptCommand::Kind kind;
    std::size_t minArgs, maxArgs;
    const char* usage;
};
constexpr Shape SHAPES[] = {
    {"wait", ScriptCommand::Kind::WAIT, 1, 1, "wait SECONDS"},
    {"frames", ScriptCommand::Kind::FRAMES, 1, 1, "frames N"},
    {"press", ScriptCommand::Kind::PRESS, 2, 2, "press X Y"},
    {"move", ScriptCommand::Kind::MOVE, 2, 2, "move X Y"},
    {"release", ScriptCommand::Kind::RELEASE, 2, 2, "release X Y"},
    {"tap", ScriptCommand::Kind::TAP, 1, 1, "tap NAME"},
    {"drag", ScriptCommand::Kind::DRAG, 2, 3, "drag NAME1 NAME2 [SECONDS]"},
    {"swipe", ScriptCommand::Kind::SWIPE, 3, 3, "swipe NAME DX DY"},
    {"screenshot", ScriptCommand::Kind::SCREENSHOT, 1, 1, "screenshot FILE"},
    {"quit", ScriptCommand::Kind::QUIT, 0, 0, "quit"},
};

}  // namespace

std::optional<std::vector<ScriptCommand>> Script::Parse(const std::string& text, ScriptError& error) {
    std::vector<ScriptCommand> commands;
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> w;
    int number = 0;
    auto fail = [&](std::string message) {
        error = {number, std::move(message)};
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
        std::string problem;
        if (!SplitWords(line, w, problem))
            return fail(problem);
        if (w.empty())
            continue;
        const Shape* shape = nullptr;
        for (const Shape& s : SHAPES)
            if (w[0] == s.word)
                shape = &s;
        if (!shape)
            return fail("unknown command \"" + w[0] + "\"");
        std::size_t args = w.size() - 1;
        if (args < shape->minArgs || args > shape->maxArgs)
            return fail(std::string("expected: ") + shape->usage);

        ScriptCommand c;
        c.kind = shape->kind;
        c.line = number;
        double a = 0, b = 0;
        switch (c.kind) {
            case ScriptCommand::Kind::WAIT:
                if (!ToDouble(w[1], c.seconds) || c.seconds < 0)
                    return fail("expected seconds, not \"" + w[1] + "\"");
                break;
            case ScriptCommand::Kind::FRAMES:
                if (!ToLong(w[1], c.frames) || c.frames < 0)
                    return fail("expected a number of ticks, not \"" + w[1] + "\"");
                break;
            case ScriptCommand::Kind::PRESS:
            case ScriptCommand::Kind::MOVE:
            case ScriptCommand::Kind::RELEASE:
                if (!ToDouble(w[1], a) || !ToDouble(w[2], b))
                    return fail(std::string("expected: ") + shape->usage);
                c.x = static_cast<float>(a);
                c.y = static_cast<float>(b);
                break;
            case ScriptCommand::Kind::TAP:
                c.name = w[1];
                break;
            case ScriptCommand::Kind::DRAG:
                c.name = w[1];
                c.target = w[2];
                c.seconds = 0.3;
                if (w.size() == 4 && (!ToDouble(w[3], c.seconds) || c.seconds < 0))
                    return fail("expected seconds, not \"" + w[3] + "\"");
                break;
            case ScriptCommand::Kind::SWIPE:
                c.name = w[1];
                if (!ToDouble(w[2], a) || !ToDouble(w[3], b))
                    return fail(std::string("expected: ") + shape->usage);
                c.x = static_cast<float>(a);
                c.y = static_cast<float>(b);
                break;
            case ScriptCommand::Kind::SCREENSHOT:
                c.name = w[1];
                break;
            case ScriptCommand::Kind::QUIT:
                break;
        }
        commands.push_back(std::move(c));
    }
    return commands;
}

}  // namespace platform
