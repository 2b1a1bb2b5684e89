#pragma once
// Input: what components read of the pointers in their Update: the touches on the screen and the mouse
// position, as the event system delivered them at the start of the current tick. Where the device has
// no touch screen, a held mouse button counts as the first touch.
//
// Positions are screen pixels with the origin at the bottom-left corner and y up.
//
// While something outside the game covers it (a full-screen ad), Input is suspended: no touches, no
// button and no keys reach the game's Update until it is resumed.
#include "platform/core/Math.h"
#include "platform/ui/Keyboard.h"

namespace platform {

enum class TouchPhase { BEGAN = 0, MOVED, STATIONARY, ENDED, CANCELED };

/// One finger on the screen.
struct Touch {
    int fingerId = 0;
    Vector2 position;
    /// The movement during the current tick.
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::CANCELED;
};

class Input {
public:
    Input() = delete;

    /// Fingers on the screen this tick, those that lifted during it included (phase ENDED).
    static int TouchCount();
    /// Touch index (0: the first finger down); a CANCELED touch at (0, 0) when there is none.
    static Touch GetTouch(int index);
    /// Where the mouse (or the last finger, on a touch screen) is, with z = 0.
    static Vector3 MousePosition();
    /// Whether the left mouse button (or a finger) is held.
    static bool GetMouseButton(int button);
    /// True during the tick after the key went down.
    static bool GetKeyDown(KeyCode key);
    /// True while the key is held.
    static bool GetKey(KeyCode key);

    /// Suspends (or resumes) touches, the button and keys for the game in this World.
    static void SetSuspended(World& world, bool suspended);
    static bool IsSuspended();
};

}  // namespace platform
