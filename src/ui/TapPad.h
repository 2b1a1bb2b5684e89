#pragma once
// TapPad: a surface that tells the moment it is tapped. A button waits for the release to click; a tap
// on the beat is the press itself, so the pad reports the press (and Return, with the keyboard focus).
#include "platform/core/Event.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventHandlers.h"

namespace quibblo {

class TapPad : public platform::Component,
               public platform::IPointerDownHandler,
               public platform::ISubmitHandler {
public:
    PLATFORM_COMPONENT(TapPad)

    /// Raised on every press of the pad.
    platform::Event<> onTap;

    void OnPointerDown(platform::PointerEventData& eventData) override;
    void OnSubmit() override;
};

}  // namespace quibblo
