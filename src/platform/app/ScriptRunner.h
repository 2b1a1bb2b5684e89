#pragma once
// Plays a parsed script against a running World, one tick at a time: gestures are spread over ticks
// (a tap is a press and, one tick later, a release; a drag moves once per tick), waits hold the script.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/app/Script.h"
#include "platform/core/Math.h"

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
        /// Writes a screenshot; false (after an error line) when it could not.
        std::function<bool(const std::string& file)> screenshot;
    };

    ScriptRunner(std::vector<ScriptCommand> commands, std::string file, double tickSeconds, Hooks hooks);

    /// Runs what is due before the next tick. False when the script failed: see Error().
    bool BeforeTick();
    /// Call after every tick.
    void AfterTick();

    bool QuitRequested() const { return quit; }
    /// Every command has run and no gesture is still in progress.
    bool Finished() const { return next >= commands.size() && pending.empty() && waitTicks == 0; }
    const std::string& Error() const { return error; }

private:
    struct Pending {
        long ticksBefore;  // ticks to let pass before this action
        PointerAction action;
        Vector2 position;
    };
    bool Run(const ScriptCommand& c);
    bool Locate(const ScriptCommand& c, const std::string& name, Vector2& out);
    void Gesture(Vector2 from, Vector2 to, long steps);
    long TicksFor(double seconds) const;

    std::vector<ScriptCommand> commands;
    std::string file;
    double tickSeconds;
    Hooks hooks;
    std::size_t next = 0;
    long waitTicks = 0;
    std::deque<Pending> pending;
    bool quit = false;
    std::string error;
};

}  // namespace platform
