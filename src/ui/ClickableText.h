#pragma once
// ClickableText: makes the links of the rich-text label on its own object clickable. A click on the
// label opens the link under the pointer (its id is the URL) through the engine's URL opener, which
// decides what may be opened. Return on the focused label (keyboard play) opens its first link.
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventHandlers.h"

namespace platform {
class RichText;
}

namespace quibblo {

class ClickableText : public platform::Component,
                      public platform::IPointerClickHandler,
                      public platform::ISubmitHandler {
public:
    PLATFORM_COMPONENT(ClickableText)

    /// The link under the engine's mouse position (canvas mapping), or else under the click's position
    /// through the main camera; a click between links does nothing more than its log line.
    void OnPointerClick(platform::PointerEventData& eventData) override;
    void OnSubmit() override;

protected:
    void Start() override;

private:
    void Open(int link);

    platform::Ref<platform::RichText> label;
};

}  // namespace quibblo
