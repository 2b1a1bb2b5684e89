#pragma once
// CanvasScaler: how a canvas of a reference size (1920x1080, a phone held sideways) sits on a screen of
// any size: scaled uniformly so that the whole reference area stays visible, centred, and the canvas
// itself grown on the two sides that the aspect leaves over, so that it covers the whole screen (no bars):
// a 21:9 screen is 2520x1080 canvas units, a 4:3 one 1920x1440. What is anchored to a side of the canvas
// keeps to that side of the screen; what is anchored to its centre stays within the reference area.
//
// Three spaces meet here:
//   canvas  - canvas units, origin at the canvas centre, y up (the World's space);
//   screen  - pixels, origin at the bottom-left corner of the screen, y up (pointer events, Input);
//   pixel   - pixels, origin at the top-left corner, y down (SDL, screenshots, script commands).
#include "platform/core/Math.h"
#include "platform/core/RectTransform.h"

namespace platform {

class CanvasScaler {
public:
    static constexpr Vector2 DEFAULT_REFERENCE{1920, 1080};

    CanvasScaler(Vector2 screenSize, Vector2 referenceResolution = DEFAULT_REFERENCE);

    /// Screen pixels per canvas unit.
    float Scale() const { return scale; }
    Vector2 ScreenSize() const { return screenSize; }
    Vector2 ReferenceResolution() const { return reference; }
    /// The reference area on the screen, in pixel space (top-left origin).
    Rect Viewport() const;
    /// The canvas's size in canvas units: the screen's, at least the reference size in both directions.
    Vector2 CanvasSize() const { return screenSize / scale; }

    Vector2 CanvasToScreen(Vector2 canvas) const { return screenSize / 2 + canvas * scale; }
    Vector2 ScreenToCanvas(Vector2 screen) const { return (screen - screenSize / 2) / scale; }
    Vector2 CanvasToPixel(Vector2 canvas) const {
        return {screenSize.x / 2 + canvas.x * scale, screenSize.y / 2 - canvas.y * scale};
    }
    Vector2 PixelToCanvas(Vector2 pixel) const { return ScreenToCanvas(PixelToScreen(pixel)); }
    Vector2 PixelToScreen(Vector2 pixel) const { return {pixel.x, screenSize.y - pixel.y}; }
    Vector2 ScreenToPixel(Vector2 screen) const { return {screen.x, screenSize.y - screen.y}; }

private:
    Vector2 screenSize;
    Vector2 reference;
    float scale;
};

}  // namespace platform
