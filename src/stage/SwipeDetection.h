#pragma once
// SwipeDetection: watches the first touch on the screen and writes each completed touch to the log as
// a swipe in one of four directions. It has no other effect.
#include "platform/core/Math.h"
#include "platform/scene/ComponentRegistry.h"

namespace quibblo {

class SwipeDetection : public platform::Component {
public:
    PLATFORM_COMPONENT(SwipeDetection)

    /// Where the current touch began, in screen pixels.
    platform::Vector2 touchPosition;

    /// Logs one swipe; a touch that did not move counts as a swipe down.
    void HandleSwipe(platform::Vector2 startPosition, platform::Vector2 endPosition);

protected:
    void Update() override;
};

}  // namespace quibblo
