/*
 * Turns presses, drags and keys into a clamped value, and the value into anchors for the fill and
 * the handle. Pointer input becomes a fraction of the track and keys become steps; both end in
 * Set, which stores the value, redraws and then raises the event. The held flag, set on press and
 * cleared on release or disable, decides whether the bubble shows.
 */
#include "platform/ui/Slider.h"

#include <fmt/format.h>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Text.h"

namespace platform {

PLATFORM_REGISTER_COMPONENT(Slider);

namespace {
float& AxisOf(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float Along(Vector2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
}  // namespace

void Slider::Awake() {
    // Brings the value the fields hold into range and places the visuals without raising
    // onValueChanged.
    Set(value, false);
    Hold(false);
}

// The bounds are sorted first, so minValue may be the larger one.
float Slider::ClampValue(float v) const {
    float lo = minValue < maxValue ? minValue : maxValue;
    float hi = minValue < maxValue ? maxValue : minValue;
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    if (wholeNumbers)
        v = std::round(v);
    return v;
}

// The value is stored and drawn before the event, so a listener that calls GetValue sees the new
// one. The comparison uses the clamped value: pushing past an end raises nothing.
void Slider::Set(float v, bool notify) {
    float clamped = ClampValue(v);
    bool changed = clamped != value;
    value = clamped;
    UpdateVisuals();
    if (changed && notify)
        onValueChanged.Invoke(value);
}

void Slider::SetValue(float newValue) {
    Set(newValue, true);
}
void Slider::SetValueWithoutNotify(float newValue) {
    Set(newValue, false);
}

float Slider::GetNormalizedValue() const {
    // An empty range would divide by zero.
    if (minValue == maxValue)
        return 0;
    return Clamp01((value - minValue) / (maxValue - minValue));
}

// With wholeNumbers on a range of 0 to 10, 0.26 gives 2.6, which Set rounds to 3.
void Slider::SetNormalizedValue(float normalized) {
    SetValue(Lerp(minValue, maxValue, Clamp01(normalized)));
}

std::string Slider::BubbleLabel() const {
    // A slider stepped in whole units (an age moved a year a key) shows whole units, rounded down as the
    // age gate's label shows them.
    if (wholeNumbers || (keyStep >= 1 && std::floor(keyStep) == keyStep))
        return fmt::format("{0}", static_cast<long long>(std::floor(value)));
    return fmt::format("{0}%", std::lround(GetNormalizedValue() * 100.0f));
}

void Slider::Hold(bool on) {
    held = on;
    UpdateBubble();
}

// UpdateVisuals calls this too, so the label follows the value during a drag. The text is set
// before the bubble is activated, and SetActive is called only on a real change.
void Slider::UpdateBubble() {
    if (Text* label = valueBubbleText.Get(); label && held)
        label->SetText(BubbleLabel());
    if (GameObject* bubble = valueBubble.Get(); bubble && bubble->ActiveSelf() != held)
        bubble->SetActive(held);
}

// Only the anchors along the slider's axis are written. At 0.3 the fill spans 0 to 0.3 with the
// handle at 0.3; reversed, it spans 0.7 to 1 with the handle at 0.7.
void Slider::UpdateVisuals() {
    UpdateBubble();
    const int axis = Axis();
    float n = GetNormalizedValue();
    if (GameObject* fill = fillRect.Get()) {
        RectTransform& t = fill->GetTransform();
        AxisOf(t.anchorMin, axis) = Reversed() ? 1 - n : 0;
        AxisOf(t.anchorMax, axis) = Reversed() ? 1 : n;
    }
    if (GameObject* handle = handleRect.Get()) {
        RectTransform& t = handle->GetTransform();
        float at = Reversed() ? 1 - n : n;
        AxisOf(t.anchorMin, axis) = at;
        AxisOf(t.anchorMax, axis) = at;
    }
}

// The handle's anchors are fractions of its parent, so measuring the pointer in that same
// rectangle puts the handle under it. The fill's parent, then the slider itself, stand in when
// there is no handle.
RectTransform* Slider::TrackRect() const {
    if (GameObject* h = handleRect.Get(); h && h->GetParent())
        return &h->GetParent()->GetTransform();
    if (GameObject* f = fillRect.Get(); f && f->GetParent())
        return &f->GetParent()->GetTransform();
    return &GetTransform();
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
    RectTransform* track = TrackRect();
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*track, eventData.position,
                                                                  eventData.pressEventCamera, local))
        return;
    local -= grabOffset;
    Rect r = track->GetRect();
    const int axis = Axis();
    float size = Along(r.Size(), axis);
    if (size <= 0)
        return;
    // On a track from -100 to 100, a pointer at 50 gives 150 / 200 = 0.75, or 0.25 when reversed.
    float n = Clamp01((Along(local, axis) - Along(r.Min(), axis)) / size);
    SetNormalizedValue(Reversed() ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!interactable)
        return;
    Hold(true);
    // Cleared on each press, so that a press on the track is not shifted by an earlier grab.
    grabOffset = Vector2{0, 0};
    // A press on the handle grabs it where it was pressed; a press elsewhere on the track jumps there.
    GameObject* handle = handleRect.Get();
    if (handle && RectTransformUtility::RectangleContainsScreenPoint(
                      handle->GetTransform(), eventData.position, eventData.pressEventCamera)) {
        RectTransform* track = TrackRect();
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*track, eventData.position,
                                                                     eventData.pressEventCamera, local)) {
            // The handle's centre is carried into the track's space, where the pointer was
            // measured. Pressed at 46 with the centre at 40, the offset is 6, and a drag to 56
            // puts the handle at 50.
            Vector2 handleCentre = track->InverseTransformPoint(
                handle->GetTransform()
                    .TransformPoint(Vector3(handle->GetTransform().GetRect().Center()))
                    .XY());
            grabOffset = local - handleCentre;
        }
        // Grabbing the handle leaves the value as it is until the pointer moves.
        return;
    }
    UpdateDrag(eventData);
}

void Slider::OnBeginDrag(PointerEventData&) {}

void Slider::OnDrag(PointerEventData& eventData) {
    if (!interactable)
        return;
    UpdateDrag(eventData);
}

// Lets go even if interactable was turned off during the press.
void Slider::OnPointerUp(PointerEventData&) {
    Hold(false);
}

// A range of 0 to 1 with no keyStep set steps by 0.05.
float Slider::KeyStep() const {
    return keyStep > 0 ? keyStep : (wholeNumbers ? 1.0f : (maxValue - minValue) / 20.0f);
}

// Unlike the arrows, these keys ignore the direction. Ten steps may overshoot, and SetValue stops
// them at the end of the range.
bool Slider::OnPage(PageKey key) {
    if (!interactable)
        return false;
    switch (key) {
        case PageKey::PAGE_UP:
            SetValue(value + 10 * KeyStep());
            break;
        case PageKey::PAGE_DOWN:
            SetValue(value - 10 * KeyStep());
            break;
        case PageKey::HOME:
            SetValue(minValue);
            break;
        case PageKey::END:
            SetValue(maxValue);
            break;
    }
    return true;
}

bool Slider::OnMove(MoveDirection move) {
    const bool horizontal = Axis() == 0;
    const bool along = horizontal ? (move == MoveDirection::LEFT || move == MoveDirection::RIGHT)
                                  : (move == MoveDirection::UP || move == MoveDirection::DOWN);
    if (!along || !interactable)
        return false;
    float step = KeyStep();
    const bool towardEnd = move == MoveDirection::RIGHT || move == MoveDirection::UP;
    // Flips the step for LEFT or DOWN on a normal slider and for RIGHT or UP on a reversed one, so
    // the handle moves the way the arrow points.
    if (towardEnd == Reversed())
        step = -step;
    SetValue(value + step);
    // True even when the value is already at its end.
    return true;
}

void Slider::Reflect(Reflector& r) {
    r.Field("minValue", minValue);
    r.Field("maxValue", maxValue);
    r.Field("wholeNumbers", wholeNumbers);
    r.Field("keyStep", keyStep);
    // Bound directly, past ClampValue; Awake brings it into range.
    r.Field("value", value);
    r.Field("interactable", interactable);
    r.Field("direction", direction);
    r.Field("fillRect", fillRect);
    r.Field("handleRect", handleRect);
    r.Field("valueBubble", valueBubble);
    r.Field("valueBubbleText", valueBubbleText);
}

}  // namespace platform
