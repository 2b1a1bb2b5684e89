#pragma once
// DemoDraggable: lets the player drag its object around the demo screen. It keeps the point where it
// was grabbed under the pointer.
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventHandlers.h"

namespace platform {

class DemoDraggable : public Component,
                      public IBeginDragHandler,
                      public IDragHandler,
                      public IEndDragHandler {
public:
    PLATFORM_COMPONENT(DemoDraggable)

    /// How many drags have ended on it (the demo shows that the drag came through).
    int dragsEnded = 0;

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

private:
    bool ParentPoint(const PointerEventData& eventData, Vector2& out) const;
    Vector2 grabOffset;
};

}  // namespace platform
