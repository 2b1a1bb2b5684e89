#pragma once
// Plays a parsed script against a running World, one tick at a time: gestures are spread over ticks
// (a tap is a press and, one tick later, a release; a drag moves once per tick; a key goes down and comes
// up a tick later), waits hold the script.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/app/Script.h"
#include "platform/core/Math.h"
#include "platform/ui/KeyCode.h"

namespace platform {

class World;

enum class PointerAction { DOWN, MOVE, UP };

class ScriptRunner {
public:
    struct Hooks {
        /// Sends a pointer event at a screen pixel (origin top left).
        std::function<void(PointerAction, Vector2)> pointer;
        /// The screen pixel at the centre of the first active object of that name; false when none.
        std::function<bool(const std::string& name, Vector2& screenPoint)> locate;
        /// A keyboard key going down (true) or coming up (false).
        std::function<void(KeyCode, bool down)> key;
        /// Writes a screenshot; a file that cannot be written is the hook's to report.
        std::function<void(const std::string& file)> screenshot;
    };

    /// Plays `script`, read with the World's step; `file` names it in error lines.
    ScriptRunner(Script script, std::string file, Hooks hooks);

    /// Runs what is due before the next tick. False when the script failed: see Error().
    bool BeforeTick();
    /// Call after every tick.
    void AfterTick();
    /// At the run's end: the screenshots that come next in the script with nothing to wait for before
    /// them, taken now, since no tick follows for them to come before.
    void TakeScreenshotsDue();

    bool QuitRequested() const { return quit; }
    /// Every command has run and no gesture is still in progress.
    bool Finished() const { return next >= script.Commands().size() && pending.empty() && waitTicks == 0; }
    const std::string& Error() const { return error; }

private:
    struct Pending {
        long ticksBefore;  // ticks to let pass before this action
        PointerAction action;
        Vector2 position;  // a glide's start
        Vector2 to{};      // a glide: moves one a tick from position to here, the last one landing on it
        long moves = 0;    // a glide's moves, 0 for a single action
        long moved = 0;
        bool isKey = false;  // a key going down or up (action DOWN or UP) instead of the pointer
        KeyCode key = KeyCode::ESCAPE;
    };
    bool Run(const ScriptCommand& c);
    bool Locate(const ScriptCommand& c, std::uint32_t name, Vector2& out);
    void Gesture(Vector2 from, Vector2 to, long steps);

    Script script;
    std::string file;
    Hooks hooks;
    std::size_t next = 0;
    long waitTicks = 0;
    std::deque<Pending> pending;
    bool quit = false;
    std::string error;
};

}  // namespace platform
