#pragma once
// ButtonSound: the touch sound of the button on its own object, played on the effects group when it is
// clicked (by a tap or by Return).
#include <string>

#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class Button;
}

namespace quibblo {

class ButtonSound : public platform::Component {
public:
    PLATFORM_COMPONENT(ButtonSound)

    /// A touch sound of the audio manager ("button", "stopall", ...).
    std::string sound = "button";

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void HandleClick();

    platform::Ref<platform::Button> button;
};

}  // namespace quibblo
