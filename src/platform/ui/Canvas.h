#pragma once
// Canvas: the root of a UI tree drawn over the whole screen. Its rectangle is the whole screen in canvas
// units, centred on the world origin: the reference area (1920x1080 unless told otherwise), which the
// scaler fits into the screen, grown on the sides the screen's aspect leaves over (CanvasScaler). Canvases
// are drawn from the lowest sortingOrder up; their trees in hierarchy order, later siblings on top.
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
    /// Clears the screen before the lowest canvas draws.
    Color backgroundColor = Color::Black();
    Vector2 referenceResolution = CanvasScaler::DEFAULT_REFERENCE;

    /// The canvas's mapping for the current screen size.
    CanvasScaler Scaler() const;
    CanvasScaler Scaler(Vector2 screenSize) const { return CanvasScaler(screenSize, referenceResolution); }
    /// Gives a root canvas's own rectangle the screen's size in canvas units (CanvasScaler::CanvasSize),
    /// centred on its parent's origin. A canvas inside another canvas's tree is drawn as part of that
    /// tree and keeps its own rectangle. Without a size: its World's screen.
    void ApplyReferenceSize();
    void ApplyReferenceSize(Vector2 screenSize);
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
