/*
 * Turns an image's rectangle and fill settings into triangles. Build first drops empty areas and
 * amounts, then answers full ones with one quad and cuts straight fills to a shorter quad; only
 * partial radial fills reach the fan code after the switch. Vertices get their texture coordinates
 * from At, by their place in the full area, so a cut fill shows part of the sprite instead of
 * squeezing all of it in.
 */
#include "platform/render/FillGeometry.h"

#include <cmath>
#include <numbers>

namespace platform {

namespace {
constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

// Divides by the area's sides, so both must be above zero, which Build checks first. v is measured
// down from yMax, because y grows upwards here.
GeometryVertex At(const Image::Area& a, Vector2 p) {
    float w = a.xMax - a.xMin, h = a.yMax - a.yMin;
    // A point worked out on the boundary may lie a rounding error outside it, and SDL refuses a whole
    // draw whose texture coordinates leave [0, 1] by any amount.
    return {p, Vector2{Clamp01((p.x - a.xMin) / w), Clamp01((a.yMax - p.y) / h)}};
}

// The indices count from 0, so `v` must be empty on entry, as Build leaves it.
void Quad(const Image::Area& full, float x0, float y0, float x1, float y1, std::vector<GeometryVertex>& v,
          std::vector<int>& idx) {
    v.push_back(At(full, {x0, y0}));
    v.push_back(At(full, {x1, y0}));
    v.push_back(At(full, {x1, y1}));
    v.push_back(At(full, {x0, y1}));
    for (int i : {0, 1, 2, 0, 2, 3})
        idx.push_back(i);
}

// Offset of angle from start along the sweep's direction, in [0, 2 pi).
float Offset(float angle, float start, float direction) {
    float d = direction * (angle - start);
    d = std::fmod(d, TWO_PI);
    // fmod keeps the sign of its first argument; a quarter turn behind the start, -pi/2, becomes 3
    // pi/2.
    if (d < 0)
        d += TWO_PI;
    return d;
}

// Follows the ray at `angle` to whichever side it meets first: the smaller of hw / |cos| and hh /
// |sin|. With hw 2, hh 1 and angle 0 the sine is skipped as too small to divide by, and t is 2.
// Sine and cosine are never both near zero, so t always gets a real value.
Vector2 OnBoundary(Vector2 centre, float hw, float hh, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    float t = 1e30f;
    if (std::fabs(c) > 1e-7f)
        t = std::fmin(t, hw / std::fabs(c));
    if (std::fabs(s) > 1e-7f)
        t = std::fmin(t, hh / std::fabs(s));
    return centre + Vector2{c * t, s * t};
}
}  // namespace

FillGeometry::Fill FillGeometry::Of(const Image& image) {
    return Fill{image.type, image.fillMethod, image.fillOrigin, image.fillAmount, image.fillClockwise};
}

FillGeometry::Shape FillGeometry::Build(const Image::Area& a, const Fill& fill,
                                        std::vector<GeometryVertex>& v, std::vector<int>& idx) {
    v.clear();
    idx.clear();
    float w = a.xMax - a.xMin, h = a.yMax - a.yMin;
    if (w <= 0 || h <= 0)
        return Shape::NONE;
    float amount = fill.type == Image::Type::FILLED ? Clamp01(fill.amount) : 1.0f;
    if (amount <= 0)
        return Shape::NONE;
    if (amount >= 1) {
        Quad(a, a.xMin, a.yMin, a.xMax, a.yMax, v, idx);
        return Shape::QUAD;
    }
    switch (fill.method) {
        case Image::FillMethod::HORIZONTAL:
            if (fill.origin == static_cast<int>(Image::OriginHorizontal::RIGHT)) {
                Quad(a, a.xMax - w * amount, a.yMin, a.xMax, a.yMax, v, idx);
            } else {
                Quad(a, a.xMin, a.yMin, a.xMin + w * amount, a.yMax, v, idx);
            }
            return Shape::QUAD;
        case Image::FillMethod::VERTICAL:
            if (fill.origin == static_cast<int>(Image::OriginVertical::TOP)) {
                Quad(a, a.xMin, a.yMax - h * amount, a.xMax, a.yMax, v, idx);
            } else {
                Quad(a, a.xMin, a.yMin, a.xMax, a.yMin + h * amount, v, idx);
            }
            return Shape::QUAD;
        case Image::FillMethod::RADIAL360:
            break;
    }

    // Radial: the start edge's direction from the centre, then the corners the sweep passes, then
    // the end direction; a fan from the centre through them.
    const Vector2 centre{(a.xMin + a.xMax) / 2, (a.yMin + a.yMax) / 2};
    const float hw = w / 2, hh = h / 2;
    static constexpr float START[4] = {-std::numbers::pi_v<float> / 2, 0, std::numbers::pi_v<float> / 2,
                                       std::numbers::pi_v<float>};  // bottom, right, top, left
    // The double remainder also brings a negative origin into 0 to 3: -1 gives (-1 + 4) % 4 = 3,
    // the left.
    const float start = START[(fill.origin % 4 + 4) % 4];
    const float direction = fill.clockwise ? -1.0f : 1.0f;
    const float sweep = amount * TWO_PI;

    struct Corner {
        float offset;
        Vector2 point;
    };
    Corner corners[4];
    int count = 0;
    const Vector2 cornerPoints[4] = {{a.xMax, a.yMax}, {a.xMin, a.yMax}, {a.xMin, a.yMin}, {a.xMax, a.yMin}};
    for (const Vector2& p : cornerPoints) {
        float off = Offset(std::atan2(p.y - centre.y, p.x - centre.x), start, direction);
        // The strict bounds leave out a corner the sweep ends on exactly, since the end point
        // added below already covers it.
        if (off > 0 && off < sweep) {
            // Insertion by offset, because cornerPoints has one fixed order whatever the start and
            // direction. On a square filled by half, clockwise from the top, the top right corner
            // has offset pi/4 and the bottom right 3 pi/4; the left ones, at 7 pi/4 and 5 pi/4,
            // lie beyond the sweep of pi.
            int j = count++;
            while (j > 0 && corners[j - 1].offset > off) {
                corners[j] = corners[j - 1];
                --j;
            }
            corners[j] = {off, p};
        }
    }

    v.push_back(At(a, centre));
    v.push_back(At(a, OnBoundary(centre, hw, hh, start)));
    for (int i = 0; i < count; ++i)
        v.push_back(At(a, corners[i].point));
    v.push_back(At(a, OnBoundary(centre, hw, hh, start + direction * sweep)));
    // Each triangle joins the centre, vertex 0, to two neighbouring rim points; the half-filled
    // square above has five vertices and so three triangles.
    for (int i = 1; i + 1 < static_cast<int>(v.size()); ++i) {
        idx.push_back(0);
        idx.push_back(i);
        idx.push_back(i + 1);
    }
    return Shape::FAN;
}

}  // namespace platform
