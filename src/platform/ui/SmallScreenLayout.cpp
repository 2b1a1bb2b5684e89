/*
 * Replaces an object's position, size and touch area with the small-screen ones when its World's
 * screen is small, and otherwise touches nothing.
 */
#include "platform/ui/SmallScreenLayout.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/SafeArea.h"
#include "platform/ui/Screen.h"

namespace platform {

PLATFORM_REGISTER_COMPONENT(SmallScreenLayout);

bool SmallScreenLayout::Apply() {
    if (!Screen::IsSmall(Screen::Of(GetWorld())))
        return false;
    RectTransform& t = GetTransform();
    // A SafeArea beside it may have moved the object in already, from wherever it was.
    const SafeArea* safeArea = GetGameObject().GetComponent<SafeArea>();
    // Assigned from pos rather than added to the present position, so that applying it again does
    // not pile up shifts.
    t.anchoredPosition = safeArea ? pos + safeArea->Applied() : pos;
    // Both sides must be above zero, whereas touchSize needs only one.
    if (size.x > 0 && size.y > 0)
        t.sizeDelta = size;
    if (touchSize.x > 0 || touchSize.y > 0)
        if (Graphic* graphic = GetGameObject().GetComponent<Graphic>())
            graphic->touchSize = touchSize;
    return true;
}

void SmallScreenLayout::Reflect(Reflector& r) {
    r.Field("pos", pos);
    r.Field("size", size);
    r.Field("touchSize", touchSize);
}

}  // namespace platform
