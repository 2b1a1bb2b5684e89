/*
 * Works out the area in which a UI element catches the pointer, and hands its editable fields to a
 * Reflector.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/scene/Reflector.h"

namespace platform {

Rect Graphic::TouchRect() const {
    Rect r = GetTransform().GetRect();
    // Width and height grow independently: a 40 by 120 rect with touchSize (80, 80) catches 80 by
    // 120.
    const float w = std::max(r.width, touchSize.x), h = std::max(r.height, touchSize.y);
    const Vector2 c = r.Center();
    return Rect{c.x - w / 2, c.y - h / 2, w, h};
}

void Graphic::Reflect(Reflector& r) {
    r.Field("color", color);
    r.Field("raycastTarget", raycastTarget);
    r.Field("touchSize", touchSize);
}

}  // namespace platform
