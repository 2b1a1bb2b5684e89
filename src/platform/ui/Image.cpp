#include "platform/ui/Image.h"

#include "platform/core/RectTransform.h"
#include "platform/media/Sprite.h"
#include "platform/scene/Reflector.h"

namespace platform {

PLATFORM_REGISTER_COMPONENT(Image);

Image::Area Image::DrawArea() const {
    Rect r = GetTransform().GetRect();
    Area area{r.x, r.y, r.x + r.width, r.y + r.height};
    if (!(preserveAspect || cover) || !sprite || sprite->PixelWidth() <= 0 || sprite->PixelHeight() <= 0 ||
        r.width <= 0 || r.height <= 0)
        return area;
    float spriteAspect = static_cast<float>(sprite->PixelWidth()) / static_cast<float>(sprite->PixelHeight());
    float rectAspect = r.width / r.height;
    if (cover) {
        // Grown to the rect's width or height, whichever leaves none of it uncovered, about the pivot
        // (the origin of the rect's local space).
        const float w = spriteAspect > rectAspect ? r.height * spriteAspect : r.width;
        const float h = spriteAspect > rectAspect ? r.height : r.width / spriteAspect;
        const Vector2 pivot = GetTransform().pivot;
        return Area{r.x + pivot.x * (r.width - w), r.y + pivot.y * (r.height - h),
                    r.x + pivot.x * (r.width - w) + w, r.y + pivot.y * (r.height - h) + h};
    }
    Vector2 c = r.Center();
    if (spriteAspect > rectAspect) {
        float h = r.width / spriteAspect;
        area.yMin = c.y - h / 2;
        area.yMax = c.y + h / 2;
    } else {
        float w = r.height * spriteAspect;
        area.xMin = c.x - w / 2;
        area.xMax = c.x + w / 2;
    }
    return area;
}

void Image::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("sprite", sprite);
    // "type" names the component in a template, so the field goes by another name there.
    r.Field("imageType", type);
    r.Field("fillMethod", fillMethod);
    r.Field("fillOrigin", fillOrigin);
    r.Field("fillAmount", fillAmount);
    r.Field("fillClockwise", fillClockwise);
    r.Field("preserveAspect", preserveAspect);
    r.Field("cover", cover);
}

}  // namespace platform
