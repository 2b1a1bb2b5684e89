/*
 * Converts between screen pixels and rectangles by way of canvas coordinates, which serve as world
 * x and y. A CanvasScaler takes the screen point to the world, and the inverse of the rectangle's
 * matrix takes it on into local space; the containment test builds on that. The screen size is
 * read at each call, so a resize needs no notice here.
 */
#include "platform/ui/RectTransformUtility.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Screen.h"

namespace platform {

namespace {
Vector2 ScreenSize() {
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}
}  // namespace

CanvasScaler RectTransformUtility::ScalerFor(const RectTransform& rect, const Camera* camera) {
    if (camera)
        return camera->Scaler(ScreenSize());
    const Canvas* canvas = rect.GetGameObject().GetComponentInParent<Canvas>();
    return CanvasScaler(ScreenSize(), canvas ? canvas->referenceResolution : CanvasScaler::DEFAULT_REFERENCE);
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector3& worldPoint) {
    // The canvas is flat and faces the camera, so the ray meets the rectangle's plane at the same x, y.
    Vector2 world = ScalerFor(rect, camera).ScreenToCanvas(screenPoint);
    // The scaler supplies only x and y; depth comes from the rectangle itself.
    worldPoint = Vector3(world, rect.GetWorldPosition().z);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector2& localPoint) {
    localPoint = Vector2{0, 0};
    Affine2D m = rect.LocalToWorld();
    // A zero determinant means the matrix has no inverse. Scaling by 2 across and 0 up gives 2 * 0
    // - 0 * 0 = 0.
    if (m.a * m.d - m.b * m.c == 0)
        return false;
    Vector2 world = ScalerFor(rect, camera).ScreenToCanvas(screenPoint);
    localPoint = m.Inverse().Apply(world);
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                                        const Camera* camera) {
    Vector2 local;
    // The conversion's result must be tested first: on failure local is (0, 0), which may well lie
    // inside the rectangle and would count as a hit.
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) &&
           rect.GetRect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 worldPoint) {
    if (camera)
        return camera->WorldToScreenPoint(worldPoint).XY();
    // There is no rectangle to find a canvas from, so the screen size alone sets up the scaler.
    return CanvasScaler(ScreenSize()).CanvasToScreen(worldPoint.XY());
}

}  // namespace platform
