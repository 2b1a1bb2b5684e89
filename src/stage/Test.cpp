/*
 * Shifts the element by each drag step, converted from screen pixels to the parent's space, and
 * logs where it ends up.
 */
#include "stage/Test.h"

#include <fmt/format.h>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Camera.h"
#include "platform/ui/RectTransformUtility.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(Test);

void Test::OnDrag(platform::PointerEventData& eventData) {
    platform::RectTransform& rect = GetTransform();
    // The movement is measured in the parent's units, so the element stays under the pointer whatever
    // the canvas's scale.
    const platform::GameObject* parent = GetGameObject().GetParent();
    // The raw screen step remains in use when there is no parent or either conversion fails.
    platform::Vector2 movement = eventData.delta;
    if (parent) {
        platform::Vector2 now, before;
        const platform::Camera* camera = platform::Camera::Main();
        // Converting both ends of the step and subtracting cancels the parent's origin and leaves
        // its scale: under a parent drawn at twice its size, 10 pixels become 5 units.
        if (platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                parent->GetTransform(), eventData.position, camera, now) &&
            platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                parent->GetTransform(), eventData.position - eventData.delta, camera, before))
            movement = now - before;
    }
    rect.anchoredPosition += movement;
    platform::Log::Info("OnDrag => anchoredPosition : {0}, ",
                        fmt::format("({:.2f}, {:.2f})", rect.anchoredPosition.x, rect.anchoredPosition.y));
}

}  // namespace quibblo
