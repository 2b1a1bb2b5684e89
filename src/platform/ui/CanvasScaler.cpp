/*
 * Computes the uniform scale and centred viewport that fit a reference area into a screen.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>

namespace platform {

CanvasScaler::CanvasScaler(Vector2 screenSize_, Vector2 referenceResolution)
    : screenSize(screenSize_), reference(referenceResolution) {
    if (reference.x <= 0 || reference.y <= 0)
        reference = DEFAULT_REFERENCE;
    if (screenSize.x <= 0)
        screenSize.x = 1;
    if (screenSize.y <= 0)
        screenSize.y = 1;
    // The smaller ratio fits both axes: 2400x1080 gives min(1.25, 1) = 1, leaving bars 240 pixels
    // wide at the left and right.
    scale = std::min(screenSize.x / reference.x, screenSize.y / reference.y);
}

Rect CanvasScaler::Viewport() const {
    Vector2 size = reference * scale;
    return Rect{(screenSize.x - size.x) / 2, (screenSize.y - size.y) / 2, size.x, size.y};
}

}  // namespace platform
