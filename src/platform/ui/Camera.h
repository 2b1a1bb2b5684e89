#pragma once
// Camera: the main camera, an orthographic view of the canvas's space looking down the z axis. Its
// view matches the canvas scaler: the reference area fills the screen as far as the aspect allows,
// centred on the world origin. Each World has one main camera (Camera::Main()).
//
// Screen points are in pixels with the origin at the bottom-left corner and y up; their z is the
// distance in front of the camera, which sits at z = -10.
#include "platform/core/Math.h"
#include "platform/ui/CanvasScaler.h"

namespace platform {

class Camera {
public:
    /// The main camera of the current World; null when no World runs.
    static Camera* Main();

    Vector2 referenceResolution = CanvasScaler::DEFAULT_REFERENCE;
    /// The camera's own z in the World.
    float z = -10.0f;

    /// The camera's mapping for the current screen size.
    CanvasScaler Scaler() const;
    CanvasScaler Scaler(Vector2 screenSize) const { return CanvasScaler(screenSize, referenceResolution); }

    Vector3 ScreenToWorldPoint(Vector3 screen) const { return ScreenToWorldPoint(screen, Scaler()); }
    Vector3 WorldToScreenPoint(Vector3 world) const { return WorldToScreenPoint(world, Scaler()); }
    Vector3 ScreenToWorldPoint(Vector3 screen, const CanvasScaler& scaler) const;
    Vector3 WorldToScreenPoint(Vector3 world, const CanvasScaler& scaler) const;
};

}  // namespace platform
