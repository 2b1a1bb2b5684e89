#include "platform/app/ScriptRunner.h"

#include <cmath>

namespace platform {

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, std::string file, double tickSeconds,
                           Hooks hooks)
    : commands(std::move(commands)),
      file(std::move(file)),
      tickSeconds(tickSeconds),
      hooks(std::move(hooks)) {}

long ScriptRunner::TicksFor(double seconds) const {
    return static_cast<long>(std::llround(seconds / tickSeconds));
}

bool ScriptRunner::BeforeTick() {
    while (!quit) {
        if (!pending.empty()) {
            if (pending.front().ticksBefore > 0)
                return true;
            Pending p = pending.front();
            pending.pop_front();
            if (hooks.pointer)
                hooks.pointer(p.action, p.position);
            continue;
        }
        if (waitTicks > 0 || next >= commands.size())
            return true;
        if (!Run(commands[next++]))
            return false;
    }
    return true;
}

void ScriptRunner::AfterTick() {
    if (!pending.empty() && pending.front().ticksBefore > 0) {
        --pending.front().ticksBefore;
    } else if (waitTicks > 0) {
        --waitTicks;
    }
}

bool ScriptRunner::Locate(const ScriptCommand& c, const std::string& name, Vector2& out) {
    if (hooks.locate && hooks.locate(name, out))
        return true;
    error = ScriptError{c.line, "no active object named \"" + name + "\""}.Describe(file);
    return false;
}

void ScriptRunner::Gesture(Vector2 from, Vector2 to, long steps) {
    pending.push_back({0, PointerAction::DOWN, from});
    steps = std::max(1L, steps);
    for (long i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        pending.push_back({1, PointerAction::MOVE, Lerp(from, to, t)});
    }
    pending.push_back({1, PointerAction::UP, to});
}

bool ScriptRunner::Run(const ScriptCommand& c) {
    using Kind = ScriptCommand::Kind;
    switch (c.kind) {
        case Kind::WAIT:
            waitTicks = TicksFor(c.seconds);
            break;
        case Kind::FRAMES:
            waitTicks = c.frames;
            break;
        case Kind::PRESS:
            pending.push_back({0, PointerAction::DOWN, {c.x, c.y}});
            break;
        case Kind::MOVE:
            pending.push_back({0, PointerAction::MOVE, {c.x, c.y}});
            break;
        case Kind::RELEASE:
            pending.push_back({0, PointerAction::UP, {c.x, c.y}});
            break;
        case Kind::TAP: {
            Vector2 p;
            if (!Locate(c, c.name, p))
                return false;
            pending.push_back({0, PointerAction::DOWN, p});
            pending.push_back({1, PointerAction::UP, p});
            break;
        }
        case Kind::DRAG: {
            Vector2 from, to;
            if (!Locate(c, c.name, from) || !Locate(c, c.target, to))
                return false;
            Gesture(from, to, TicksFor(c.seconds));
            break;
        }
        case Kind::SWIPE: {
            Vector2 from;
            if (!Locate(c, c.name, from))
                return false;
            // Up the screen is positive in the script and negative in pixel rows.
            Gesture(from, from + Vector2{c.x, -c.y}, TicksFor(0.1));
            break;
        }
        case Kind::SCREENSHOT:
            if (hooks.screenshot && !hooks.screenshot(c.name)) {
                error = ScriptError{c.line, "cannot write the screenshot \"" + c.name + "\""}.Describe(file);
                return false;
            }
            break;
        case Kind::QUIT:
            quit = true;
            break;
    }
    return true;
}

}  // namespace platform
