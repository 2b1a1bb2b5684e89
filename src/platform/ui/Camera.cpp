/*
 * Converts points between the screen and the World: x and y go through the canvas scaler, while z
 * is shifted by the camera's own z.
 */
#include "platform/ui/Camera.h"

#include "platform/core/World.h"
#include "platform/ui/Screen.h"

namespace platform {

Camera* Camera::Main() {
    World* world = World::Current();
    return world ? &world->ClassState<Camera>() : nullptr;
}

CanvasScaler Camera::Scaler() const {
    return CanvasScaler(Vector2{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())},
                        referenceResolution);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen, const CanvasScaler& scaler) const {
    // Depth is counted from the camera: at z = -10, a screen z of 10 lands on world z 0.
    return Vector3(scaler.ScreenToCanvas(screen.XY()), z + screen.z);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world, const CanvasScaler& scaler) const {
    return Vector3(scaler.CanvasToScreen(world.XY()), world.z - z);
}

}  // namespace platform
