#pragma once
// FillGeometry: the triangles an image covers, in the image's local space, with the texture coordinates
// of the sprite at each corner. A simple image (or a full fill) is one quad; a horizontal or vertical
// fill is a quad cut at the fill amount; a radial fill is a fan from the centre of the image that sweeps
// fillAmount of a turn from the fill origin, clockwise or not, clipped to the image's rectangle.
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/Image.h"

namespace platform {

struct GeometryVertex {
    Vector2 position;
    /// Texture coordinates: u to the right, v down (0, 0 is the sprite's top-left corner).
    Vector2 uv;
};

class FillGeometry {
public:
    FillGeometry() = delete;

    struct Fill {
        Image::Type type = Image::Type::SIMPLE;
        Image::FillMethod method = Image::FillMethod::HORIZONTAL;
        int origin = 0;
        float amount = 1;
        bool clockwise = true;
    };

    static Fill Of(const Image& image);
    /// NONE: nothing to draw; QUAD: four corners of an axis-aligned rectangle (bottom left, bottom
    /// right, top right, top left), two triangles; FAN: triangles of a radial fill.
    enum class Shape { NONE, QUAD, FAN };

    /// Fills vertices and indices (three per triangle; both cleared first) for area; nothing when the
    /// fill amount is 0 or the area is empty. The storage is reused.
    static Shape Build(const Image::Area& area, const Fill& fill, std::vector<GeometryVertex>& vertices,
                       std::vector<int>& indices);
};

}  // namespace platform
