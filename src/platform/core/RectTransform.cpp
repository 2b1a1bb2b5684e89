/*
 * Works out where a rectangle sits from its anchors, pivot and offsets, and converts between
 * local, parent and world space. Nothing is cached: sizes and matrices are computed from the
 * parents on each call, so a change to an ancestor shows at once. Setting a position goes the
 * other way and ends as a change of the anchored offset.
 */
#include "platform/core/RectTransform.h"

#include <cmath>

#include "platform/core/GameObject.h"

namespace platform {

// The product applies o first and this map second, so parent * child takes child coordinates into
// the parent's space.
Affine2D Affine2D::operator*(const Affine2D& o) const {
    Affine2D r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    r.tz = tz + o.tz;
    return r;
}

Affine2D Affine2D::Inverse() const {
    float det = a * d - b * c;
    // A zero scale on an axis cannot be undone; x and y then map to 0, while z is still shifted
    // back.
    if (det == 0)
        return Affine2D{0, 0, 0, 0, 0, 0, -tz};
    float inv = 1.0f / det;
    Affine2D r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The inverse translation must pass through the inverted linear part: scale 2 with tx 10 gives
    // r.a = 0.5 and r.tx = -5, so 10 maps back to 0.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    r.tz = -tz;
    return r;
}

Affine2D Affine2D::TRS(Vector3 t, float degrees, Vector2 s) {
    float rad = degrees * 0.017453292f;
    float cs = std::cos(rad), sn = std::sin(rad);
    return Affine2D{cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y, t.z};
}

const RectTransform* RectTransform::ParentTransform() const {
    GameObject* parent = owner.GetParent();
    return parent ? &parent->GetTransform() : nullptr;
}

// A root gets an empty rectangle at the origin, which makes its size equal to sizeDelta.
Rect RectTransform::ParentRect() const {
    const RectTransform* p = ParentTransform();
    return p ? p->GetRect() : Rect{};
}

Vector2 RectTransform::GetSize() const {
    Rect pr = ParentRect();
    return Vector2{pr.width * (anchorMax.x - anchorMin.x), pr.height * (anchorMax.y - anchorMin.y)} +
           sizeDelta;
}

Rect RectTransform::GetRect() const {
    Vector2 size = GetSize();
    return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vector3 Transform::GetLocalPosition() const {
    const RectTransform& self = static_cast<const RectTransform&>(*this);
    Rect pr = self.ParentRect();
    Vector2 lo = pr.Min() + Vector2{pr.width * self.anchorMin.x, pr.height * self.anchorMin.y};
    Vector2 hi = pr.Min() + Vector2{pr.width * self.anchorMax.x, pr.height * self.anchorMax.y};
    // The reference point lies between the anchors at the pivot's fraction: if lo.x is -100 and
    // hi.x is 100, a pivot of 0.25 puts it at -50.
    Vector2 reference{Lerp(lo.x, hi.x, self.pivot.x), Lerp(lo.y, hi.y, self.pivot.y)};
    return Vector3(reference + self.anchoredPosition, self.localZ);
}

void Transform::SetLocalPosition(Vector3 position) {
    RectTransform& self = static_cast<RectTransform&>(*this);
    Vector3 current = GetLocalPosition();
    // Only the offset moves, by the difference, so anchors, pivot and size stay as they are.
    self.anchoredPosition += position.XY() - current.XY();
    self.localZ = position.z;
}

Affine2D RectTransform::LocalToParent() const {
    return Affine2D::TRS(GetLocalPosition(), localRotation, {localScale.x, localScale.y});
}

Affine2D RectTransform::LocalToWorld() const {
    Affine2D m = LocalToParent();
    // Ancestors multiply from the left, so a point passes through the nearest parent first and the
    // root last.
    for (const RectTransform* p = ParentTransform(); p; p = p->ParentTransform())
        m = p->LocalToParent() * m;
    return m;
}

Vector3 Transform::GetWorldPosition() const {
    return static_cast<const RectTransform&>(*this).LocalToWorld().Apply(Vector3{0, 0, 0});
}

void Transform::SetWorldPosition(Vector3 position) {
    const RectTransform* p = static_cast<const RectTransform&>(*this).ParentTransform();
    Vector3 local = p ? p->LocalToWorld().Inverse().Apply(position) : position;
    SetLocalPosition(local);
}

void RectTransform::GetWorldCorners(Vector2 corners[4]) const {
    Rect r = GetRect();
    Affine2D m = LocalToWorld();
    corners[0] = m.Apply(Vector2{r.x, r.y});
    corners[1] = m.Apply(Vector2{r.x, r.y + r.height});
    corners[2] = m.Apply(Vector2{r.x + r.width, r.y + r.height});
    corners[3] = m.Apply(Vector2{r.x + r.width, r.y});
}

}  // namespace platform
