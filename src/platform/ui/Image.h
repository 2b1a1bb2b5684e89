#pragma once
// Image: a UI element that draws a sprite stretched over its rect, tinted by its colour, optionally
// filled only in part (a bar, a gauge, a clock face) by fillAmount.
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Graphic.h"

namespace platform {

class Sprite;

class Image : public Graphic {
public:
    PLATFORM_COMPONENT(Image)

    enum class Type { SIMPLE = 0, FILLED = 1 };
    enum class FillMethod { HORIZONTAL = 0, VERTICAL = 1, RADIAL360 = 2 };
    /// fillOrigin values: for HORIZONTAL, LEFT or RIGHT; for VERTICAL, BOTTOM or TOP; for RADIAL360,
    /// the edge the sweep starts from: BOTTOM, RIGHT, TOP or LEFT.
    enum class OriginHorizontal { LEFT = 0, RIGHT = 1 };
    enum class OriginVertical { BOTTOM = 0, TOP = 1 };
    enum class Origin360 { BOTTOM = 0, RIGHT = 1, TOP = 2, LEFT = 3 };

    /// The picture; null draws a plain rectangle in the colour.
    Sprite* sprite = nullptr;
    /// Named "imageType" in templates, where "type" names the component.
    Type type = Type::SIMPLE;
    FillMethod fillMethod = FillMethod::HORIZONTAL;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    /// Keeps the sprite's aspect ratio inside the rect (centred) instead of stretching it.
    bool preserveAspect = false;
    /// Keeps the sprite's aspect ratio and covers the whole rect with it (a background on a screen of any
    /// aspect): what goes past the rect on two sides is cut. The picture's point at the rect's pivot stays
    /// on the rect's pivot (a stage's floor line stays where the pivot puts it). Wins over preserveAspect.
    bool cover = false;

    /// The area, in the rect's local coordinates, that the picture covers (smaller than the rect when
    /// preserveAspect fits a sprite of another aspect, larger when it covers the rect).
    struct Area {
        float xMin, yMin, xMax, yMax;
    };
    Area DrawArea() const;

    void Reflect(Reflector& r) override;
};

}  // namespace platform
