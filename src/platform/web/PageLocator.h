#pragma once
// Lets a browser page ask where an object is drawn, in canvas pixels from the top left, the way the
// script runner finds what it taps: the browser test drags the game's icons by name with real pointer
// events. The page calls quibblo_locate(name, xy), exported from the WebAssembly, and reads the game's
// clock with quibblo_game_time().
#include <functional>
#include <string>

#include "platform/core/Math.h"

namespace platform {

class PageLocator {
public:
    /// True, with `pixel` set, when an active object of that name is on screen.
    using Locate = std::function<bool(const std::string& name, Vector2& pixel)>;

    /// The run's way of finding objects; an empty one when the run ends.
    static void Set(Locate locate);
    static bool Find(const std::string& name, Vector2& pixel);

private:
    static Locate& Current();
};

}  // namespace platform
