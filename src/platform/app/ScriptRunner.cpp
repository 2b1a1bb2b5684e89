/*
 * Plays a script through the hooks as a small state machine clocked by ticks. Gestures and keys
 * are queued as pending actions, each with a delay counted from the action before it, and the next
 * command is read only once that queue and any wait have run out. BeforeTick performs everything
 * due now and stops at the first delay; AfterTick then takes one tick off whatever is holding the
 * script. The caller must therefore pair the two around every tick, or the script's timing drifts.
 */
#include "platform/app/ScriptRunner.h"

#include "platform/core/Log.h"

namespace platform {

ScriptRunner::ScriptRunner(Script script, std::string file, Hooks hooks)
    : script(std::move(script)), file(std::move(file)), hooks(std::move(hooks)) {}

// For a tap, the first call sends DOWN and stops at the UP, which has one tick to wait; AfterTick
// brings that to 0, and the next call sends UP and reads on in the script. True therefore covers
// waiting, the script's end and a quit alike.
bool ScriptRunner::BeforeTick() {
    while (!quit) {
        if (!pending.empty()) {
            if (pending.front().ticksBefore > 0)
                return true;
            Pending& p = pending.front();
            Vector2 at = p.position;
            if (p.moves > 0) {
                // One move of a glide; it stays in front, a tick away, until its last move is made.
                ++p.moved;
                // With 4 moves the fractions are 1/4, 2/4, 3/4 and 4/4: the start is not sent
                // again, since DOWN was already there, and the last move lands on the target.
                at = Lerp(p.position, p.to, static_cast<float>(p.moved) / static_cast<float>(p.moves));
                p.ticksBefore = 1;
            }
            // Copied out before pop_front, which destroys the element p refers to.
            const PointerAction action = p.action;
            const bool isKey = p.isKey;
            const KeyCode key = p.key;
            // A single action has moved and moves both 0, so it leaves at once; a glide stays
            // until its count is full.
            if (p.moved >= p.moves)
                pending.pop_front();
            if (isKey) {
                if (hooks.key)
                    hooks.key(key, action == PointerAction::DOWN);
            } else if (hooks.pointer) {
                hooks.pointer(action, at);
            }
            continue;
        }
        if (waitTicks > 0 || next >= script.Commands().size())
            return true;
        // next moves on before the command runs, so a command that fails is not tried again.
        if (!Run(script.Commands()[next++]))
            return false;
    }
    return true;
}

// One tick is taken from one place only. A wait starts only when the queue is empty and nothing is
// queued while it runs, so the two never compete.
void ScriptRunner::AfterTick() {
    if (!pending.empty() && pending.front().ticksBefore > 0) {
        --pending.front().ticksBefore;
    } else if (waitTicks > 0) {
        --waitTicks;
    }
}

// Stops at the first command of another kind. Run's result can be dropped because a screenshot
// command returns true in every case.
void ScriptRunner::TakeScreenshotsDue() {
    const auto& commands = script.Commands();
    while (!quit && pending.empty() && waitTicks == 0 && next < commands.size() &&
           commands[next].kind == ScriptCommand::Kind::SCREENSHOT)
        Run(commands[next++]);
}

// Names are looked up when their command runs, not when the script is read, so the object has to
// be active at that moment. A failure leaves the message in error, with the script's file and
// line.
bool ScriptRunner::Locate(const ScriptCommand& c, std::uint32_t name, Vector2& out) {
    if (hooks.locate && hooks.locate(script.Name(name), out))
        return true;
    error =
        ScriptError{c.line, "no active object named \"" + Abridged(script.Name(name)) + "\""}.Describe(file);
    return false;
}

// A glide of 4 steps presses on one tick, moves on the next 4 and releases on the one after. Zero
// steps are raised to 1, because a Pending with no moves counts as a single action and would be
// sent at its start instead of its target.
void ScriptRunner::Gesture(Vector2 from, Vector2 to, long steps) {
    pending.push_back({0, PointerAction::DOWN, from});
    // The moves are made as the glide goes, so that a long drag holds no list of them.
    pending.push_back({1, PointerAction::MOVE, from, to, std::max(1L, steps), 0});
    pending.push_back({1, PointerAction::UP, to});
}

bool ScriptRunner::Run(const ScriptCommand& c) {
    using Kind = ScriptCommand::Kind;
    switch (c.kind) {
        case Kind::WAIT:
        case Kind::FRAMES:
            // Plain assignment loses nothing, as commands run only when waitTicks is 0. A wait of
            // 0 ticks lets the next command run before the same tick.
            waitTicks = c.ticks;
            break;
        case Kind::PRESS:
            // With no delay, a press, move and release written one after another all go out before
            // the same tick.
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
            // The release uses the point found at the press, even if the object has moved since.
            pending.push_back({1, PointerAction::UP, p});
            break;
        }
        case Kind::HOLD: {
            Vector2 p;
            if (!Locate(c, c.name, p))
                return false;
            pending.push_back({0, PointerAction::DOWN, p});
            // A hold that rounds to 0 ticks still releases one tick later, as a tap does.
            pending.push_back({std::max(1, c.ticks), PointerAction::UP, p});
            break;
        }
        case Kind::DRAG: {
            Vector2 from, to;
            // Both ends are found before anything is queued, so a missing target leaves no press
            // without its release.
            if (!Locate(c, c.name, from) || !Locate(c, c.target, to))
                return false;
            Gesture(from, to, c.ticks);
            break;
        }
        case Kind::SWIPE: {
            Vector2 from;
            if (!Locate(c, c.name, from))
                return false;
            // Up the screen is positive in the script and negative in pixel rows.
            Gesture(from, from + Vector2{c.x, -c.y}, c.ticks);
            break;
        }
        case Kind::KEY: {
            // For a key command the ticks field carries the KeyCode, not a duration.
            const auto key = static_cast<KeyCode>(c.ticks);
            Pending down{0, PointerAction::DOWN, {}};
            down.isKey = true;
            down.key = key;
            Pending up = down;
            up.ticksBefore = 1;
            up.action = PointerAction::UP;
            pending.push_back(down);
            pending.push_back(up);
            break;
        }
        case Kind::SCREENSHOT:
            // A screenshot that cannot be written is a lost output, not a wrong script: the hook reports
            // it and the run goes on.
            if (hooks.screenshot)
                hooks.screenshot(script.Name(c.name));
            break;
        case Kind::QUIT:
            quit = true;
            break;
    }
    return true;
}

}  // namespace platform
