/*
 * Holds an on/off state and mirrors it in whichever of the track, knob and label are present.
 * Clicks and submits go through SetIsOn, which stores and shows the state before raising the
 * event, so listeners see the toggle already updated.
 */
#include "platform/ui/Toggle.h"

#include "platform/core/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace platform {

PLATFORM_REGISTER_COMPONENT(Toggle);

void Toggle::Reflect(Reflector& r) {
    r.Field("isOn", isOn);
    r.Field("interactable", interactable);
    r.Field("track", track);
    r.Field("knob", knob);
    r.Field("stateText", stateText);
    r.Field("onColor", onColor);
    r.Field("offColor", offColor);
    r.Field("knobOnX", knobOnX);
    r.Field("knobOffX", knobOffX);
    r.Field("onText", onText);
    r.Field("offText", offText);
}

void Toggle::Awake() {
    // Reflect sets isOn and the colours without redrawing, so the visuals are brought into line
    // here.
    Show();
}

void Toggle::SetIsOn(bool on) {
    // Must be worked out before the call below overwrites isOn.
    const bool changed = on != isOn;
    SetIsOnWithoutNotify(on);
    if (changed)
        onValueChanged.Invoke(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn = on;
    Show();
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (interactable)
        SetIsOn(!isOn);
}

void Toggle::OnSubmit() {
    if (interactable)
        SetIsOn(!isOn);
}

void Toggle::Show() {
    if (Graphic* g = track.Get())
        g->color = isOn ? onColor : offColor;
    // Only x is written, so the knob keeps its vertical placement.
    if (GameObject* k = knob.Get())
        k->GetTransform().anchoredPosition.x = isOn ? knobOnX : knobOffX;
    if (Text* t = stateText.Get())
        t->text = isOn ? onText : offText;
}

}  // namespace platform
