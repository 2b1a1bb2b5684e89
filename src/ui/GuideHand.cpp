#include "ui/GuideHand.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/core/Tween.h"

namespace quibblo {

using platform::Rect;
using platform::Vector2;

namespace {

constexpr float SIN30 = 0.5f;
constexpr float COS30 = 0.8660254f;
// How far the fingertip may be moved back to clear a target the tilted hand would touch, and how finely.
constexpr float CLEAR_MOST = 160;
constexpr int CLEAR_HALVINGS = 12;

// The drag, in seconds from its start: the hand comes, the copy is lifted, carried, let go over the
// character, the hand points at the character, and goes.
constexpr double FADE_IN_END = 0.35;
constexpr double LIFT_END = 0.65;
constexpr double CARRY_END = 2.05;
constexpr double DROP_END = 2.6;
constexpr double HOLD_END = 3.2;
// With reduced motion: at the icon, then at the character, each faded in and out in place.
constexpr double CALM_FADE = 0.3;
constexpr double CALM_ICON_END = 1.8;
constexpr float GHOST_ALPHA = 0.85f;
constexpr float GHOST_LIFT = 1.08f;
constexpr float GHOST_DROP_GROWTH = 0.25f;

float Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}

Vector2 LerpV(Vector2 a, Vector2 b, float t) {
    return a + (b - a) * t;
}

float Part(double seconds, double from, double to) {
    return platform::Clamp01(static_cast<float>((seconds - from) / (to - from)));
}

Rect Around(Vector2 centre, Vector2 size) {
    return {centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y};
}

}  // namespace

// Tilted as a right hand tilts first, its own side before the other; then beside, then straight.
const std::array<Vector2, 8> GuideHand::FROM_ABOVE{
    {{-SIN30, -COS30}, {SIN30, -COS30}, {-1, 0}, {1, 0}, {-SIN30, COS30}, {SIN30, COS30}, {0, -1}, {0, 1}}};
const std::array<Vector2, 8> GuideHand::FROM_BELOW{
    {{-SIN30, COS30}, {SIN30, COS30}, {-1, 0}, {1, 0}, {-SIN30, -COS30}, {SIN30, -COS30}, {0, 1}, {0, -1}}};

float GuideHand::Pose::Rotation() const {
    return std::atan2(direction.y, direction.x) * 180.0f / std::numbers::pi_v<float> - 90.0f;
}

std::array<Vector2, 4> GuideHand::Corners(const Pose& pose) const {
    const float left = -tip.x * size.x, right = (1 - tip.x) * size.x;
    const float bottom = -tip.y * size.y, top = (1 - tip.y) * size.y;
    const float radians = pose.Rotation() * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    auto place = [&](float x, float y) { return Vector2{x * c - y * s, x * s + y * c} + pose.tip; };
    return {place(left, bottom), place(left, top), place(right, top), place(right, bottom)};
}

bool GuideHand::Overlaps(const Pose& pose, const Rect& rect) const {
    const std::array<Vector2, 4> hand = Corners(pose);
    const std::array<Vector2, 4> box{rect.Min(), Vector2{rect.x, rect.y + rect.height}, rect.Max(),
                                     Vector2{rect.x + rect.width, rect.y}};
    const Vector2 e0 = hand[1] - hand[0], e1 = hand[2] - hand[1];
    const std::array<Vector2, 4> axes{Vector2{1, 0}, Vector2{0, 1}, Vector2{-e0.y, e0.x},
                                      Vector2{-e1.y, e1.x}};
    for (const Vector2 axis : axes) {
        float handMin = std::numeric_limits<float>::max(), handMax = std::numeric_limits<float>::lowest();
        float boxMin = handMin, boxMax = handMax;
        for (std::size_t i = 0; i < 4; ++i) {
            handMin = std::min(handMin, Dot(hand[i], axis));
            handMax = std::max(handMax, Dot(hand[i], axis));
            boxMin = std::min(boxMin, Dot(box[i], axis));
            boxMax = std::max(boxMax, Dot(box[i], axis));
        }
        if (handMax <= boxMin || boxMax <= handMin)
            return false;  // a gap along this axis: apart
    }
    return true;
}

bool GuideHand::Inside(const Pose& pose, const Rect& bounds) const {
    const std::array<Vector2, 4> hand = Corners(pose);
    return std::all_of(hand.begin(), hand.end(), [&bounds](Vector2 p) { return bounds.Contains(p); });
}

GuideHand::Pose GuideHand::Toward(const Rect& target, Vector2 direction) const {
    const float length = direction.Length();
    const Vector2 d = length > 0 ? direction / length : Vector2{0, 1};
    // From the centre back along the finger to the target's edge.
    const float inf = std::numeric_limits<float>::max();
    const float alongX = std::fabs(d.x) > 1e-6f ? target.width / 2 / std::fabs(d.x) : inf;
    const float alongY = std::fabs(d.y) > 1e-6f ? target.height / 2 / std::fabs(d.y) : inf;
    const float edge = std::min(alongX, alongY);
    // The gap is kept square to the side the finger comes through, so that a slanted finger is no nearer.
    const float square = std::max(alongX < alongY ? std::fabs(d.x) : std::fabs(d.y), 0.5f);
    const float room = gap / square;
    const auto at = [&](float extra) { return Pose{target.Center() - d * (edge + room + extra), d}; };
    if (!Overlaps(at(0), target))
        return at(0);
    // A tilted hand may still touch a corner of the target: the least step back that clears it, found by
    // halving, so that the hand moves smoothly as its target does.
    if (Overlaps(at(CLEAR_MOST), target))
        return at(CLEAR_MOST);
    float touching = 0, clear = CLEAR_MOST;
    for (int i = 0; i < CLEAR_HALVINGS; ++i) {
        const float middle = (touching + clear) / 2;
        (Overlaps(at(middle), target) ? touching : clear) = middle;
    }
    return at(clear);
}

GuideHand::Pose GuideHand::Bobbed(const Pose& pose, double seconds) const {
    if (bobSeconds <= 0)
        return pose;
    const double phase = 2 * std::numbers::pi * seconds / bobSeconds;
    const float back = bobDistance * static_cast<float>(0.5 - 0.5 * std::cos(phase));
    return {pose.tip - pose.direction * back, pose.direction};
}

GuideHand::Pose GuideHand::PointAt(const Rect& target, const Rect& bounds, std::span<const Rect> avoid,
                                   std::span<const Vector2> sides) const {
    if (sides.empty())
        return Toward(target, {0, -1});
    const Pose* firstInside = nullptr;
    std::array<Pose, 8> poses;
    const std::size_t count = std::min(sides.size(), poses.size());
    for (std::size_t i = 0; i < count; ++i) {
        poses[i] = Toward(target, sides[i]);
        const Pose furthest{poses[i].tip - poses[i].direction * bobDistance, poses[i].direction};
        if (!Inside(poses[i], bounds) || !Inside(furthest, bounds))
            continue;
        if (!firstInside)
            firstInside = &poses[i];
        const bool clear =
            !Overlaps(poses[i], target) && std::none_of(avoid.begin(), avoid.end(), [&](const Rect& r) {
                return Overlaps(poses[i], r) || Overlaps(furthest, r);
            });
        if (clear)
            return poses[i];
    }
    return firstInside ? *firstInside : poses[0];
}

GuideHand::DragFrame GuideHand::Drag(const Rect& icon, const Rect& guy, const Rect& bounds,
                                     std::span<const Rect> avoid, double seconds, bool calm) const {
    const double t = std::fmod(std::max(seconds, 0.0), DRAG_SECONDS);
    const Pose atIcon = PointAt(icon, bounds, avoid);
    const Pose atGuy = PointAt(guy, bounds, avoid);
    DragFrame frame;
    frame.ghostCentre = icon.Center();
    if (calm) {
        const bool onIcon = t < CALM_ICON_END;
        const double from = onIcon ? 0 : CALM_ICON_END;
        const double to = onIcon ? CALM_ICON_END : DRAG_SECONDS;
        frame.hand = onIcon ? atIcon : atGuy;
        frame.handAlpha = std::min(Part(t, from, from + CALM_FADE), 1 - Part(t, to - CALM_FADE, to));
        return frame;
    }
    const Vector2 iconSize = icon.Size() * GHOST_LIFT;
    if (t < LIFT_END) {
        frame.handAlpha = Part(t, 0, FADE_IN_END);
        const float lift = Part(t, FADE_IN_END, LIFT_END);
        frame.ghostAlpha = GHOST_ALPHA * lift;
        frame.ghostScale = 1 + (GHOST_LIFT - 1) * lift;
        // The hand holds the copy by its edge as it swells.
        frame.hand = Toward(Around(icon.Center(), icon.Size() * frame.ghostScale), atIcon.direction);
        return frame;
    }
    frame.handAlpha = 1 - Part(t, HOLD_END, DRAG_SECONDS);
    const Vector2 arrival = guy.Center();
    if (t < CARRY_END) {
        const float s = platform::Ease::InOutQuad(Part(t, LIFT_END, CARRY_END));
        frame.ghostCentre = LerpV(icon.Center(), arrival, s);
        frame.ghostAlpha = GHOST_ALPHA;
        frame.ghostScale = GHOST_LIFT;
        frame.hand = Toward(Around(frame.ghostCentre, iconSize), atIcon.direction);
        return frame;
    }
    // Let go over the character: the copy swells and fades, the hand moves to point at the character.
    const float u = platform::Ease::InOutQuad(Part(t, CARRY_END, DROP_END));
    const Pose carried = Toward(Around(arrival, iconSize), atIcon.direction);
    frame.ghostCentre = arrival;
    frame.ghostAlpha = GHOST_ALPHA * (1 - u);
    frame.ghostScale = GHOST_LIFT + GHOST_DROP_GROWTH * u;
    const Vector2 turn = LerpV(carried.direction, atGuy.direction, u);
    frame.hand = {LerpV(carried.tip, atGuy.tip, u),
                  turn.Length() > 0.1f ? turn / turn.Length() : atGuy.direction};
    return frame;
}

}  // namespace quibblo
