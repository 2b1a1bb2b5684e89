#pragma once
// The placement of a game object: a rectangle anchored in its parent's rectangle, with a pivot, a local
// scale and a rotation about z. Every game object has one. World space is the canvas's space: one unit
// is one reference pixel, y up.
#include "platform/core/Math.h"

namespace platform {

class GameObject;

/// An axis-aligned rectangle: the corner with the smallest coordinates and the size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Vector2 Min() const { return {x, y}; }
    constexpr Vector2 Max() const { return {x + width, y + height}; }
    constexpr Vector2 Size() const { return {width, height}; }
    constexpr Vector2 Center() const { return {x + width / 2, y + height / 2}; }
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
};

/// A 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty), with a z offset carried along.
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector3 Apply(Vector3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + tz}; }
    Affine2D operator*(const Affine2D& o) const;
    Affine2D Inverse() const;
    /// Translate, then rotate by degrees about z, then scale.
    static Affine2D TRS(Vector3 translation, float degrees, Vector2 scale);
};

/// The transform of a scene object as a 3D placement: local position, scale and rotation about z.
/// Every object's transform is in fact a RectTransform; this is the view of it that ignores the rectangle.
class Transform {
public:
    Vector3 localScale{1, 1, 1};
    float localRotation = 0;  // degrees about z, counter-clockwise

    /// Position of the pivot in the parent's local space (relative to the parent's pivot).
    Vector3 GetLocalPosition() const;
    void SetLocalPosition(Vector3 position);
    Vector3 GetWorldPosition() const;
    void SetWorldPosition(Vector3 position);

    GameObject& GetGameObject() const { return owner; }

protected:
    explicit Transform(GameObject& owner) : owner(owner) {}
    GameObject& owner;
};

class RectTransform : public Transform {
public:
    explicit RectTransform(GameObject& owner) : Transform(owner) {}

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};
    float localZ = 0;

    /// The rectangle in local space, relative to the pivot.
    Rect GetRect() const;
    /// The rectangle's size: the span between the anchors in the parent's rectangle plus sizeDelta.
    Vector2 GetSize() const;

    Affine2D LocalToParent() const;
    Affine2D LocalToWorld() const;
    Vector3 TransformPoint(Vector3 local) const { return LocalToWorld().Apply(local); }
    Vector2 InverseTransformPoint(Vector2 world) const { return LocalToWorld().Inverse().Apply(world); }

    /// The four corners of the rectangle in world space: bottom left, top left, top right, bottom right.
    void GetWorldCorners(Vector2 corners[4]) const;

private:
    friend class Transform;
    const RectTransform* ParentTransform() const;
    Rect ParentRect() const;
};

}  // namespace platform
