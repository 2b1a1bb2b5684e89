#pragma once
// Button: a clickable UI element. A click (press and release on it) raises onClick while it is
// interactable; its target graphic is tinted with the colour of its state: normal, highlighted (the
// pointer is over it), pressed (held down with the pointer over it) or disabled. Return on the focused
// button (FocusNavigator) clicks it too, with a flash of the pressed colour.
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Graphic.h"

namespace platform {

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler,
               public ISubmitHandler {
public:
    PLATFORM_COMPONENT(Button)

    enum class State { NORMAL, HIGHLIGHTED, PRESSED, DISABLED };

    Event<> onClick;

    bool interactable = true;
    /// False: the keyboard's focus never stops here (the pointer still clicks it): a stand-in ad's banner.
    bool navigable = true;
    /// The graphic that shows the state; when absent, the Graphic of the button's own object.
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// Seconds for the tint to reach a new state's colour; 0 changes it at once.
    float fadeDuration = 0.1f;

    State CurrentState() const;
    /// The tint the target graphic has now (it fades toward the state's colour).
    Color CurrentTint() const { return tint; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSubmit() override;
    bool Navigable() const override { return navigable; }

    void Reflect(Reflector& r) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Color StateColor() const;
    void ApplyTint(bool instant);

    bool pointerInside = false;
    bool pointerDown = false;
    Color tint = Color::White();
    Color fadeFrom = Color::White();
    Color fadeTo = Color::White();
    float fadeElapsed = 0;
};

}  // namespace platform
