#pragma once
// Graphic: the base of every UI element that draws (images, labels): a tint colour and whether the
// element catches pointer events.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/RectTransform.h"

namespace platform {

class Reflector;

class Graphic : public Component {
public:
    /// Tint, multiplied into the picture; alpha fades the element.
    Color color = Color::White();
    /// Whether pointer events stop at this element (and reach its handlers up the parent chain).
    bool raycastTarget = true;
    /// The least size, in the rect's units, of the area that catches the pointer: a small picture
    /// with a thumb's touch area around it. The area grows about the rect's centre; (0, 0): the rect.
    Vector2 touchSize{0, 0};
    /// A second tint that widgets set on their target graphic (a button's hover and press colours),
    /// so that they never overwrite the colour the game or an animation gave it. Not an editor field.
    Color tint = Color::White();

    /// The alpha of the nearest CanvasGroup above, multiplied in when drawn. Not an editor field.
    float groupAlpha = 1;

    Color DrawnColor() const {
        Color c = color * tint;
        c.a *= groupAlpha;
        return c;
    }

    /// The area, in the rect's local coordinates, that catches the pointer: the rect, grown to
    /// touchSize.
    Rect TouchRect() const;

    void Reflect(Reflector& r) override;
};

}  // namespace platform
