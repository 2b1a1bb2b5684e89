#pragma once
// GuideHand: where the first-run guide's hand goes and how it moves, in the guide's own units (those of
// its canvas, y up). It points at a target from the first side on which the whole hand fits on the
// screen clear of the target and of what must stay free (the guide's words), its fingertip a small gap
// from the target's edge; it bobs gently away from the target and back, never nearer than that gap. It
// also shows a drag: it carries a faint copy of a loop icon from the icon to a character, lets it go
// there, and points at the character. With reduced motion it does not bob or glide: it fades from the
// icon to the character. Placement and timing only; FirstRunGuide applies them to its pictures.
#include <array>
#include <span>

#include "platform/core/Math.h"
#include "platform/core/RectTransform.h"

namespace quibblo {

class GuideHand {
public:
    /// The hand's picture, in the guide's units.
    platform::Vector2 size{140, 180};
    /// The fingertip, as a fraction of the picture from its bottom-left corner; the picture's pivot.
    platform::Vector2 tip{0.38f, 0.96f};
    /// The least room left between the fingertip and its target.
    float gap = 10;
    /// How far the hand bobs back from its target, and how long one bob takes.
    float bobDistance = 14;
    float bobSeconds = 1.6f;

    /// One place of the hand: where its fingertip is and the way its finger points.
    struct Pose {
        platform::Vector2 tip;
        /// A unit vector, from the hand toward its target.
        platform::Vector2 direction{0, 1};
        /// The picture's rotation in degrees, counter-clockwise; 0 points straight up.
        float Rotation() const;
    };

    /// The sides the hand tries, in order, as the way its finger points. From above first (down on a
    /// character's head from its upper right), or from below first (up at what a character holds).
    static const std::array<platform::Vector2, 8> FROM_ABOVE;
    static const std::array<platform::Vector2, 8> FROM_BELOW;

    /// Pointing at the target from the first of the sides on which the hand, bobbing, stays within bounds
    /// and clear of the target and of every rect of avoid; the first side within bounds when none is
    /// clear, and the first side when none fits at all.
    Pose PointAt(const platform::Rect& target, const platform::Rect& bounds,
                 std::span<const platform::Rect> avoid = {},
                 std::span<const platform::Vector2> sides = FROM_ABOVE) const;
    /// Pointing at the target along the direction, the fingertip as near it as leaves the hand clear of it.
    Pose Toward(const platform::Rect& target, platform::Vector2 direction) const;
    /// The pose moved back from its target by the bob, seconds into the guide's step.
    Pose Bobbed(const Pose& pose, double seconds) const;

    /// The corners of the picture in a pose.
    std::array<platform::Vector2, 4> Corners(const Pose& pose) const;
    /// Whether the picture in that pose overlaps the rect.
    bool Overlaps(const Pose& pose, const platform::Rect& rect) const;
    /// Whether the picture in that pose lies wholly within bounds.
    bool Inside(const Pose& pose, const platform::Rect& bounds) const;

    /// How long one showing of the drag takes; it is shown again and again.
    static constexpr double DRAG_SECONDS = 3.6;
    /// One moment of the drag shown.
    struct DragFrame {
        Pose hand;
        float handAlpha = 0;
        /// The icon's copy: its centre, how much of it shows and how large it is against the icon.
        platform::Vector2 ghostCentre;
        float ghostAlpha = 0;
        float ghostScale = 1;
    };
    /// The drag from the icon to the character, seconds into the step; calm: without bob or glide. The
    /// hand comes to both from above.
    DragFrame Drag(const platform::Rect& icon, const platform::Rect& guy, const platform::Rect& bounds,
                   std::span<const platform::Rect> avoid, double seconds, bool calm) const;
};

}  // namespace quibblo
