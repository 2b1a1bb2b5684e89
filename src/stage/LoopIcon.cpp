#include "stage/LoopIcon.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransformUtility.h"
#include "stage/KeyboardPlay.h"
#include "stage/Stage.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(LoopIcon);

void LoopIcon::Reflect(platform::Reflector& r) {
    r.Field("ID", ID);
    r.Field("icon", icon);
    r.Field("enable", enable);
    r.Field("enableColor", enableColor);
    r.Field("disableColor", disableColor);
}

void LoopIcon::Awake() {
    rectTransform = &GetTransform();
}

void LoopIcon::Start() {
    originalPosition = rectTransform->GetWorldPosition().XY();
    homeAnchoredPosition = rectTransform->anchoredPosition;
}

void LoopIcon::Enable() {
    platform::Log::Info("LoopIcon {0}  =>  Enable()", ID);
    enable = true;
    if (icon)
        icon->color = enableColor;
}

void LoopIcon::Disable() {
    platform::Log::Info("LoopIcon {0}  =>  Disable()", ID);
    enable = false;
    if (icon)
        icon->color = disableColor;
}

void LoopIcon::MoveToOriginalPosition(float time) {
    GetWorld().Tweens().AnchoredPosition(GetGameObject(), homeAnchoredPosition, time);
}

platform::Vector2 LoopIcon::ScreenPointToAnchoredPosition(platform::Vector2 screenPoint) const {
    platform::Vector2 localPoint;
    const platform::GameObject* parent = GetGameObject().GetParent();
    if (parent)
        platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            parent->GetTransform(), screenPoint, platform::Camera::Main(), localPoint);
    return localPoint;
}

void LoopIcon::OnBeginDrag(platform::PointerEventData&) {
    if (!enable)
        return;
    dragging = true;
    // The character under the finger must see the pointer through the icon during the drag.
    if (icon)
        icon->raycastTarget = false;
    if (Stage::Instance)
        Stage::Instance->SetDraggingLoopUI(this);
}

void LoopIcon::OnDrag(platform::PointerEventData& eventData) {
    if (!enable || !dragging)
        return;
    rectTransform->anchoredPosition = ScreenPointToAnchoredPosition(eventData.position);
}

void LoopIcon::OnEndDrag(platform::PointerEventData&) {
    const bool began = dragging;
    dragging = false;
    if (!enable || !began)
        return;
    if (icon)
        icon->raycastTarget = true;
    if (Stage::Instance)
        Stage::Instance->HandleEndDrag_LoopIcon();
}

}  // namespace quibblo

namespace quibblo {

void LoopIcon::OnSubmit() {
    if (KeyboardPlay* play = KeyboardPlay::Of(GetWorld()))
        play->PickUp(*this);
}

}  // namespace quibblo
