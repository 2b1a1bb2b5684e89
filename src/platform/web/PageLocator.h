#pragma once
// Lets a browser page ask where an object is drawn, in canvas pixels from the top left, the way the
// script runner finds what it taps: the browser test drags the game's icons by name with real pointer
// events. The page calls quibblo_locate(name, xy), exported from the WebAssembly, and reads the game's
// clock with quibblo_game_time(); quibblo_touch_size(name, wh) gives the size of the area that catches a
// finger on an object (its graphic's touch area), so that the page can check it fits a thumb.
#include <functional>
#include <string>

#include "platform/core/Math.h"

namespace platform {

class World;

class PageLocator {
public:
    /// True, with `pixel` set, when an active object of that name is on screen.
    using Locate = std::function<bool(const std::string& name, Vector2& pixel)>;

    /// The run's way of finding objects, and its World; an empty one and null when the run ends.
    static void Set(Locate locate, World* world = nullptr);
    static bool Find(const std::string& name, Vector2& pixel);
    /// True, with `size` set in canvas pixels, when an active object of that name is in the World: the
    /// bounds on the screen of its graphic's touch area (Graphic::TouchRect), else of its rect.
    static bool TouchSize(const std::string& name, Vector2& size);
    static bool TouchSize(World& world, const std::string& name, Vector2& size);

private:
    static Locate& Current();
    static World*& CurrentWorld();
};

}  // namespace platform
