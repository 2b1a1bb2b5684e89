#pragma once
// Canvas: the root of a UI tree drawn over the whole screen. Its rectangle is the reference area
// (1920x1080 canvas units unless told otherwise) centred on the world origin; the scaler fits that area
// into the screen and the parts of the screen it leaves over show the background colour. Canvases are
// drawn from the lowest sortingOrder up; their trees in hierarchy order, later siblings on top.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/CanvasScaler.h"

namespace platform {

class World;

class Canvas : public Component {
public:
    PLATFORM_COMPONENT(Canvas)

    /// Only the overlay mode exists: the canvas is drawn over the screen, not placed in the world.
    enum class RenderMode { SCREEN_SPACE_OVERLAY = 0 };

    RenderMode renderMode = RenderMode::SCREEN_SPACE_OVERLAY;
    int sortingOrder = 0;
    /// Clears the screen before the lowest canvas draws; also the colour of the letterbox bars.
    Color backgroundColor = Color::Black();
    Vector2 referenceResolution = CanvasScaler::DEFAULT_REFERENCE;

    /// The canvas's mapping for the current screen size.
    CanvasScaler Scaler() const;
    CanvasScaler Scaler(Vector2 screenSize) const { return CanvasScaler(screenSize, referenceResolution); }
    /// Gives a root canvas's own rectangle the reference size, centred on its parent's origin. A canvas
    /// inside another canvas's tree is drawn as part of that tree and keeps its own rectangle.
    void ApplyReferenceSize();
    /// No canvas above it.
    bool IsRootCanvas() const;

    /// The canvases to draw, lowest sortingOrder first (ties keep hierarchy order): every enabled canvas
    /// on an active object that has no canvas above it. Fills out (cleared first) without allocating
    /// once out has grown to the number of canvases.
    static void CollectRootCanvases(const World& world, std::vector<Canvas*>& out);

    void Reflect(Reflector& r) override;

protected:
    void Awake() override { ApplyReferenceSize(); }
};

}  // namespace platform
