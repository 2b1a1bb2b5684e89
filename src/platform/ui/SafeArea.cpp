#include "platform/ui/SafeArea.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"

namespace platform {

PLATFORM_REGISTER_COMPONENT(SafeArea);

namespace {
// How far in from its low side (left, bottom) an axis's anchors put an object: the low side's inset at 0,
// the high side's, inwards, at 1; nothing in between or when stretched.
float AxisShift(float anchorMin, float anchorMax, float low, float high) {
    if (anchorMin != anchorMax)
        return 0;
    if (anchorMin == 0)
        return low;
    if (anchorMin == 1)
        return -high;
    return 0;
}
}  // namespace

Vector2 SafeArea::Shift(Vector2 anchorMin, Vector2 anchorMax, const Screen::Insets& insets, float scale) {
    if (!(scale > 0))
        return {0, 0};
    // Canvas space is y up: the bottom inset pushes up from anchor 0, the top one down from anchor 1.
    return Vector2{AxisShift(anchorMin.x, anchorMax.x, insets.left, insets.right),
                   AxisShift(anchorMin.y, anchorMax.y, insets.bottom, insets.top)} /
           scale;
}

void SafeArea::Follow() {
    const Screen::State& screen = Screen::Of(GetWorld());
    const Canvas* canvas = GetGameObject().GetComponentInParent<Canvas>();
    const CanvasScaler scaler(Vector2{static_cast<float>(screen.width), static_cast<float>(screen.height)},
                              canvas ? canvas->referenceResolution : CanvasScaler::DEFAULT_REFERENCE);
    RectTransform& t = GetTransform();
    const Vector2 shift = Shift(t.anchorMin, t.anchorMax, screen.safeArea, scaler.Scale());
    if (shift.x == applied.x && shift.y == applied.y)
        return;
    t.anchoredPosition = t.anchoredPosition + (shift - applied);
    applied = shift;
}

}  // namespace platform
