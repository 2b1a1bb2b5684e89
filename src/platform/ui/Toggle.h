#pragma once
// Toggle: a switch that is on or off. A click (or Return with the keyboard focus) flips it and raises
// onValueChanged. It shows its state three ways, so that no player needs the colour to read it: the knob
// slides to one end, the track takes the on or off colour, and the label says which.
#include <string>

#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/i18n/Tr.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventHandlers.h"

namespace platform {

class Graphic;
class Text;

class Toggle : public Component, public IPointerClickHandler, public ISubmitHandler {
public:
    PLATFORM_COMPONENT(Toggle)

    /// Raised with the new state whenever it changes (not by SetIsOnWithoutNotify).
    Event<bool> onValueChanged;
    bool interactable = true;

    /// The track, tinted onColor or offColor; the knob, put at knobOnX or knobOffX (anchored x); the
    /// label, showing onText or offText. Each may be absent.
    Ref<Graphic> track;
    Ref<GameObject> knob;
    Ref<Text> stateText;
    Color onColor{0.30f, 0.75f, 0.45f, 1.0f};
    Color offColor{0.55f, 0.55f, 0.60f, 1.0f};
    float knobOnX = 30;
    float knobOffX = -30;
    std::string onText = TrNoop("On");
    std::string offText = TrNoop("Off");

    bool IsOn() const { return isOn; }
    /// Sets the state and shows it; raises onValueChanged when it changed.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit() override;

    void Reflect(Reflector& r) override;

protected:
    void Awake() override;

private:
    void Show();

    bool isOn = false;
};

}  // namespace platform
