#pragma once
// SafeArea: keeps a control clear of what a phone's notch, camera hole, rounded corners or home bar hide.
// An object anchored to a side of the screen (of a parent that covers it) moves in by that side's inset
// (Screen::SafeArea), so that it keeps from the safe area the margin its template gives it from the
// screen's edge; anchored to a corner, it moves in from both sides. What is anchored to the middle or
// stretched across stays, and backgrounds, which have none, reach the edges. It follows the insets as they
// change (the phone turned the other way round, the page going full screen), moving the object by the
// difference, so that a layout set before it is kept (SmallScreenLayout, which wakes in either order with it,
// keeps the shift in its place).
//
//     {"type": "SafeArea"}
#include "platform/core/Math.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Screen.h"

namespace platform {

class SafeArea : public Component {
public:
    PLATFORM_COMPONENT(SafeArea)

    /// How far, in canvas units, an object anchored from anchorMin to anchorMax moves for these insets
    /// (pixels) on a screen drawn at `scale` pixels a canvas unit: in from each side it is anchored to.
    static Vector2 Shift(Vector2 anchorMin, Vector2 anchorMax, const Screen::Insets& insets, float scale);

    /// The shift the object has now.
    Vector2 Applied() const { return applied; }

protected:
    // At wake, so that the first frame already has it; at the start too, and after, as the screen changes.
    void Awake() override { Follow(); }
    void Start() override { Follow(); }
    void Update() override { Follow(); }

private:
    /// Moves the object by what the shift for the screen as it is now differs from the one it has.
    void Follow();

    Vector2 applied{0, 0};
};

}  // namespace platform
