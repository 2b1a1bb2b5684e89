#include "platform/ui/DemoDraggable.h"

#include "platform/ui/RectTransformUtility.h"

namespace platform {

PLATFORM_REGISTER_COMPONENT(DemoDraggable);

bool DemoDraggable::ParentPoint(const PointerEventData& eventData, Vector2& out) const {
    GameObject* parent = GetGameObject().GetParent();
    if (!parent)
        return false;
    return RectTransformUtility::ScreenPointToLocalPointInRectangle(
        parent->GetTransform(), eventData.position, eventData.pressEventCamera, out);
}

void DemoDraggable::OnBeginDrag(PointerEventData& eventData) {
    // The drag begins some pixels away from the press: measure the grab from the press point, so the
    // object does not jump by the drag threshold.
    PointerEventData atPress = eventData;
    atPress.position = eventData.pressPosition;
    Vector2 press;
    if (ParentPoint(atPress, press))
        grabOffset = GetTransform().GetLocalPosition().XY() - press;
}

void DemoDraggable::OnDrag(PointerEventData& eventData) {
    Vector2 p;
    if (!ParentPoint(eventData, p))
        return;
    Vector3 local = GetTransform().GetLocalPosition();
    GetTransform().SetLocalPosition(Vector3(p + grabOffset, local.z));
}

void DemoDraggable::OnEndDrag(PointerEventData&) {
    ++dragsEnded;
}

}  // namespace platform
