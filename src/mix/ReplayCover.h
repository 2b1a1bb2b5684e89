#pragma once
// ReplayCover: the cover over a stage while a mix plays back. It takes the player's presses and drags,
// so that nothing of the stage moves under a replay, and tells its mix player, which says why.
#include "platform/core/Event.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventHandlers.h"

namespace quibblo {

class ReplayCover : public platform::Component,
                    public platform::IPointerDownHandler,
                    public platform::IBeginDragHandler,
                    public platform::IDragHandler,
                    public platform::IEndDragHandler {
public:
    PLATFORM_COMPONENT(ReplayCover)

    /// A press or a drag on the cover.
    platform::Event<> onTouched;

    void OnPointerDown(platform::PointerEventData& eventData) override;
    void OnBeginDrag(platform::PointerEventData& eventData) override;
    void OnDrag(platform::PointerEventData&) override {}
    void OnEndDrag(platform::PointerEventData&) override {}
};

}  // namespace quibblo
