#pragma once
// RectTransformUtility: conversions between screen points and UI rectangles. Screen points are pixels
// with the origin at the bottom-left corner of the screen and y up, as pointer events carry them.
// With a camera the camera's mapping is used; with none, that of the canvas the rectangle belongs to
// (for the overlay canvases of this game both give the same answer).
#include "platform/core/Math.h"
#include "platform/core/RectTransform.h"
#include "platform/ui/CanvasScaler.h"

namespace platform {

class Camera;

class RectTransformUtility {
public:
    RectTransformUtility() = delete;

    /// The screen point in the rectangle's local space (relative to its pivot). False, leaving
    /// localPoint at (0, 0), when the rectangle is scaled to nothing.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                   const Camera* camera, Vector2& localPoint);
    /// The screen point on the rectangle's plane, in world space.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                   const Camera* camera, Vector3& worldPoint);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                             const Camera* camera);
    /// A world point on the screen (bottom-left origin, y up).
    static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 worldPoint);

    /// The mapping between screen and world for a rectangle: the camera's, or its canvas's.
    static CanvasScaler ScalerFor(const RectTransform& rect, const Camera* camera);
};

}  // namespace platform
