#pragma once
// SmallScreenLayout: where an object goes on a small screen, one whose short side is under
// Screen::SMALL_SCREEN_POINTS (a phone held sideways; a desktop window made that small): its anchored
// position, its size and the touch area of its graphic, so that a thumb can hit it. It is laid out when the
// object wakes (a stage is made for the screen it opens on); on a larger screen the object keeps the
// template's own layout. Beside a SafeArea, the position keeps the shift that puts it clear of a notch.
//
//     {"type": "SmallScreenLayout", "pos": [-600, 66], "size": [112, 112], "touchSize": [132, 132]}
#include "platform/core/Math.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {

class SmallScreenLayout : public Component {
public:
    PLATFORM_COMPONENT(SmallScreenLayout)

    /// The anchored position on a small screen.
    Vector2 pos{0, 0};
    /// The size (sizeDelta) on a small screen; (0, 0) keeps the template's.
    Vector2 size{0, 0};
    /// The touch area of the object's graphic on a small screen (Graphic::touchSize); (0, 0) keeps it.
    Vector2 touchSize{0, 0};

    /// Lays the object out for a small screen when the current World's screen is one. True when it did.
    bool Apply();

    void Reflect(Reflector& r) override;

protected:
    void Awake() override { Apply(); }
};

}  // namespace platform
