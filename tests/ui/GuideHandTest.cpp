// The guide's hand: wherever its target is on the screen, the hand points toward it from a side where it
// fits, stays on the screen and off the target (and off what must stay free) at every moment of its bob,
// and never nearer than its gap; the drag it shows lifts a copy of the icon, carries it to the character
// and lets it go there, and with reduced motion the hand only fades from the icon to the character.
#include "ui/GuideHand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using platform::Rect;
using platform::Vector2;
using quibblo::GuideHand;

namespace {

// The reference canvas about its centre, less a margin.
constexpr Rect SCREEN{-948, -528, 1896, 1056};

float Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}

// How far the fingertip is from the nearest point of the rect.
float Distance(Vector2 p, const Rect& r) {
    const float dx = std::max({r.x - p.x, 0.0f, p.x - (r.x + r.width)});
    const float dy = std::max({r.y - p.y, 0.0f, p.y - (r.y + r.height)});
    return std::sqrt(dx * dx + dy * dy);
}

TEST(GuideHand, PointsAtATargetAnywhereOnTheScreenWithoutCoveringItOrLeavingTheScreen) {
    const GuideHand hand;
    const struct {
        const char* where;
        Rect target;
    } cases[] = {
        {"a character in the middle of the row", {-100, -276, 200, 300}},
        {"an icon in the loop bar", {-112, -418, 96, 96}},
        {"the stop-all button at the bottom right", {710, -490, 200, 200}},
        {"the exit button at the top left", {-925, 257, 110, 110}},
        {"a ring on a performer's belly", {-60, -200, 120, 120}},
        {"the bottom edge", {-50, -528, 100, 40}},
        {"the left edge", {-948, -40, 60, 80}},
    };
    for (const auto& c : cases) {
        for (const auto& sides : {GuideHand::FROM_ABOVE, GuideHand::FROM_BELOW}) {
            const GuideHand::Pose pose = hand.PointAt(c.target, SCREEN, {}, sides);
            EXPECT_GT(Dot(c.target.Center() - pose.tip, pose.direction), 0)
                << c.where << ": points toward it";
            for (double t = 0; t < hand.bobSeconds; t += 0.1) {
                const GuideHand::Pose bobbed = hand.Bobbed(pose, t);
                EXPECT_FALSE(hand.Overlaps(bobbed, c.target)) << c.where << " at " << t << " s";
                EXPECT_TRUE(hand.Inside(bobbed, SCREEN)) << c.where << " at " << t << " s";
                EXPECT_GE(Distance(bobbed.tip, c.target), hand.gap - 0.01f) << c.where << " at " << t << " s";
            }
            // Near enough to read as pointing at it.
            EXPECT_LE(Distance(pose.tip, c.target), hand.gap + 160 + 0.01f) << c.where;
        }
    }
}

TEST(GuideHand, TakesAnotherSideWhenTheFirstWouldCoverTheWords) {
    const GuideHand hand;
    const Rect guy{-100, -276, 200, 300};
    const GuideHand::Pose first = hand.PointAt(guy, SCREEN);
    EXPECT_EQ(first.direction, GuideHand::FROM_ABOVE[0]) << "nothing in the way: the first side";
    // The words lie just where that hand would be.
    const std::array<Vector2, 4> corners = hand.Corners(first);
    Rect words{corners[0].x, corners[0].y, 0, 0};
    for (const Vector2 p : corners) {
        words.x = std::min(words.x, p.x);
        words.y = std::min(words.y, p.y);
    }
    words.width = 300;
    words.height = 300;
    const Rect avoid[] = {words};
    const GuideHand::Pose other = hand.PointAt(guy, SCREEN, avoid);
    EXPECT_NE(other.direction, first.direction);
    EXPECT_FALSE(hand.Overlaps(other, words));
    EXPECT_FALSE(hand.Overlaps(other, guy));
}

TEST(GuideHand, TheRotationTurnsTheFingerAlongItsDirection) {
    const struct {
        Vector2 direction;
        float degrees;
    } cases[] = {{{0, 1}, 0}, {{-1, 0}, 90}, {{0, -1}, 180}, {{1, 0}, -90}};
    for (const auto& c : cases)
        EXPECT_NEAR(std::remainder(GuideHand::Pose{{0, 0}, c.direction}.Rotation() - c.degrees, 360.0f), 0,
                    1e-4)
            << c.direction.x << ", " << c.direction.y;
    // The picture turns about the fingertip: its corners keep their distances from it.
    const GuideHand hand;
    const auto up = hand.Corners({{10, 20}, {0, 1}});
    const auto left = hand.Corners({{10, 20}, {-1, 0}});
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR((up[i] - Vector2{10, 20}).Length(), (left[i] - Vector2{10, 20}).Length(), 1e-3);
    EXPECT_GT(up[1].y, 20) << "pointing up, the picture's top is above the fingertip";
}

TEST(GuideHand, TheDragLiftsTheIconCarriesItToTheCharacterAndLetsItGo) {
    const GuideHand hand;
    const Rect icon{-112, -418, 96, 96}, guy{-70, -236, 140, 246};
    const auto at = [&](double t) { return hand.Drag(icon, guy, SCREEN, {}, t, false); };
    EXPECT_EQ(at(0).handAlpha, 0) << "it fades in";
    EXPECT_EQ(at(0).ghostAlpha, 0);
    const GuideHand::DragFrame lifted = at(0.65);
    EXPECT_EQ(lifted.ghostCentre, icon.Center());
    EXPECT_GT(lifted.ghostAlpha, 0.5f);
    EXPECT_FALSE(hand.Overlaps(lifted.hand, icon)) << "the hand beside the icon, not over it";
    const GuideHand::DragFrame carried = at(1.35);
    EXPECT_GT(carried.ghostCentre.y, icon.Center().y);
    EXPECT_LT(carried.ghostCentre.y, guy.Center().y);
    const GuideHand::DragFrame held = at(2.8);
    EXPECT_EQ(held.ghostAlpha, 0) << "let go over the character";
    EXPECT_EQ(held.handAlpha, 1);
    EXPECT_FALSE(hand.Overlaps(held.hand, guy)) << "then pointing at the character from beside it";
    EXPECT_EQ(held.hand.tip, hand.PointAt(guy, SCREEN).tip);
    EXPECT_LT(at(GuideHand::DRAG_SECONDS - 0.01).handAlpha, 0.1f) << "it fades out";
    EXPECT_EQ(at(GuideHand::DRAG_SECONDS + 0.65).ghostCentre, lifted.ghostCentre) << "and shows it again";
    // Gently: never faster than 960 units (half the screen's width) a second.
    for (double t = 0; t < GuideHand::DRAG_SECONDS - 1.0 / 240; t += 1.0 / 240)
        EXPECT_LT((at(t + 1.0 / 240).hand.tip - at(t).hand.tip).Length(), 4) << t << " s";
}

TEST(GuideHand, WithReducedMotionTheHandOnlyFadesFromTheIconToTheCharacter) {
    const GuideHand hand;
    const Rect icon{-112, -418, 96, 96}, guy{-70, -236, 140, 246};
    const Vector2 atIcon = hand.PointAt(icon, SCREEN).tip, atGuy = hand.PointAt(guy, SCREEN).tip;
    for (double t = 0; t < GuideHand::DRAG_SECONDS; t += 0.05) {
        const GuideHand::DragFrame f = hand.Drag(icon, guy, SCREEN, {}, t, true);
        EXPECT_TRUE(f.hand.tip == atIcon || f.hand.tip == atGuy) << "no glide, at " << t;
        EXPECT_EQ(f.ghostAlpha, 0) << t;
    }
    EXPECT_EQ(hand.Drag(icon, guy, SCREEN, {}, 1.0, true).hand.tip, atIcon);
    EXPECT_EQ(hand.Drag(icon, guy, SCREEN, {}, 2.5, true).hand.tip, atGuy);
}

}  // namespace
