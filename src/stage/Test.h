#pragma once
// Test: a UI element that follows the pointer while it is dragged, for trying the drag feel by hand.
// Nothing else in the game refers to it.
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventHandlers.h"

namespace quibblo {

class Test : public platform::Component, public platform::IDragHandler {
public:
    PLATFORM_COMPONENT(Test)

    void OnDrag(platform::PointerEventData& eventData) override;
};

}  // namespace quibblo
