/*
 * Keeps the point where the first touch began and, when that touch ends or is cancelled, logs the
 * direction of the straight line between the two points.
 */
#include "stage/SwipeDetection.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/ui/Input.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(SwipeDetection);

void SwipeDetection::Update() {
    if (platform::Input::TouchCount() <= 0)
        return;
    const platform::Touch touch = platform::Input::GetTouch(0);
    if (touch.phase == platform::TouchPhase::BEGAN) {
        touchPosition = touch.position;
    } else if (touch.phase == platform::TouchPhase::ENDED || touch.phase == platform::TouchPhase::CANCELED) {
        HandleSwipe(touchPosition, touch.position);
    }
}

void SwipeDetection::HandleSwipe(platform::Vector2 startPosition, platform::Vector2 endPosition) {
    const platform::Vector2 d = endPosition - startPosition;
    // The longer axis decides and a tie goes to the vertical one: (30, -40) logs down, (-50, 20)
    // logs left.
    if (std::fabs(d.x) > std::fabs(d.y))
        platform::Log::Info(d.x > 0 ? "Swipe right" : "Swipe left");
    else
        platform::Log::Info(d.y > 0 ? "Swipe up" : "Swipe down");
}

}  // namespace quibblo
