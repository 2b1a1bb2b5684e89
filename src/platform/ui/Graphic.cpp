/*
 * Hands only color and raycastTarget to the Reflector; tint and groupAlpha stay runtime state.
 */
#include "platform/ui/Graphic.h"

#include "platform/scene/Reflector.h"

namespace platform {

void Graphic::Reflect(Reflector& r) {
    r.Field("color", color);
    r.Field("raycastTarget", raycastTarget);
}

}  // namespace platform
