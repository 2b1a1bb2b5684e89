/*
 * Turns pointer events into a state and shows that state as a tint. The handlers set pointerInside
 * and pointerDown, StateColor derives a colour from them and interactable, ApplyTint starts a fade
 * when that colour is a new goal, and Update carries the fade forward. A pointer click and
 * OnSubmit both raise onClick, and only while interactable.
 */
#include "platform/ui/Button.h"

#include "platform/core/World.h"
#include "platform/scene/Reflector.h"

namespace platform {

PLATFORM_REGISTER_COMPONENT(Button);

void Button::Awake() {
    if (!targetGraphic)
        targetGraphic = GetComponent<Graphic>();
}

void Button::OnEnable() {
    ApplyTint(true);
}

void Button::OnDisable() {
    // The event system skips disabled components, so no exit or release would clear these flags,
    // and the button could come back looking pressed.
    pointerInside = pointerDown = false;
    if (Graphic* g = targetGraphic.Get())
        g->tint = Color::White();
}

Button::State Button::CurrentState() const {
    if (!interactable)
        return State::DISABLED;
    // A press dragged off the button falls through to normal, and shows as pressed again if the
    // pointer returns while held.
    if (pointerDown && pointerInside)
        return State::PRESSED;
    if (pointerInside)
        return State::HIGHLIGHTED;
    return State::NORMAL;
}

Color Button::StateColor() const {
    switch (CurrentState()) {
        case State::HIGHLIGHTED:
            return highlightedColor;
        case State::PRESSED:
            return pressedColor;
        case State::DISABLED:
            return disabledColor;
        case State::NORMAL:
            break;
    }
    return normalColor;
}

void Button::ApplyTint(bool instant) {
    Color target = StateColor();
    if (instant || fadeDuration <= 0) {
        tint = fadeFrom = fadeTo = target;
        // Marks the fade as finished, which also keeps Update from dividing by a zero
        // fadeDuration.
        fadeElapsed = fadeDuration;
    } else if (!(target == fadeTo)) {
        // The goal is compared, not the current tint, so the call in each Update does not restart
        // a fade under way.
        fadeFrom = tint;
        fadeTo = target;
        fadeElapsed = 0;
    }
    if (Graphic* g = targetGraphic.Get())
        g->tint = tint;
}

void Button::Update() {
    // interactable may be switched by the game at any time.
    ApplyTint(false);
    if (fadeElapsed < fadeDuration) {
        fadeElapsed += GetWorld().DeltaTime();
        // From 1.0 to 0.78 over 0.1 s, the tint is 0.89 after 0.05 s.
        tint = Lerp(fadeFrom, fadeTo, Clamp01(fadeElapsed / fadeDuration));
        if (Graphic* g = targetGraphic.Get())
            g->tint = tint;
    }
}

void Button::OnPointerDown(PointerEventData&) {
    pointerDown = true;
    ApplyTint(false);
}

void Button::OnPointerUp(PointerEventData&) {
    pointerDown = false;
    ApplyTint(false);
}

void Button::OnPointerClick(PointerEventData&) {
    if (!interactable)
        return;
    onClick.Invoke();
}

void Button::OnPointerEnter(PointerEventData&) {
    pointerInside = true;
    ApplyTint(false);
}

void Button::OnPointerExit(PointerEventData&) {
    pointerInside = false;
    ApplyTint(false);
}

void Button::OnSubmit() {
    if (!interactable)
        return;
    // The pressed colour fades back to the state's, as after a press and release.
    tint = fadeFrom = pressedColor;
    // With the goal already set to the state's colour, the next ApplyTint finds nothing new and
    // lets the flash fade out.
    fadeTo = StateColor();
    fadeElapsed = 0;
    if (Graphic* g = targetGraphic.Get())
        g->tint = tint;
    onClick.Invoke();
}

void Button::Reflect(Reflector& r) {
    r.Field("interactable", interactable);
    r.Field("targetGraphic", targetGraphic);
    r.Field("navigable", navigable);
    r.Field("normalColor", normalColor);
    r.Field("highlightedColor", highlightedColor);
    r.Field("pressedColor", pressedColor);
    r.Field("disabledColor", disabledColor);
    r.Field("fadeDuration", fadeDuration);
}

}  // namespace platform
