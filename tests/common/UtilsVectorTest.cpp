// The toolbox's vector, angle and list helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/Utils.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/Camera.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Screen.h"

using namespace platform;
using quibblo::Utils;

// Checks the stateless helpers by comparing results with values worked out by hand, and the
// World-bound ones by setting up a small scene first. The angle tests cover both directions,
// vector to angle and angle to vector, and pin down which helpers take degrees and which radians.
// Random helpers are tested by properties that hold whatever is drawn, or by wide limits. The last
// tests cover UI positions, collider pairs and the pointer, which depend on objects in a World.
TEST(UtilsVectorTest, AnglesFromVectors) {
    struct Case {
        Vector3 dir;
        float angle, angle180;
    };
    const Case cases[] = {{{1, 0, 0}, 0, 0},        {{0, 1, 0}, 90, 90}, {{-1, 0, 0}, 180, 180},
                          {{0, -1, 0}, 270, -90},   {{0, 0, 0}, 0, 0},   {{1, 1, 0}, 45, 45},
                          {{0, 0.000001f, 0}, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Utils::GetAngleFromVectorFloat(c.dir), c.angle, 1e-4) << c.dir.x << "," << c.dir.y;
        EXPECT_NEAR(Utils::GetAngleFromVector180(c.dir), c.angle180, 1e-4) << c.dir.x << "," << c.dir.y;
    }
}

TEST(UtilsVectorTest, WholeDegreesRoundHalvesToEven) {
    auto dirAt = [](double degrees) {
        double r = degrees / 57.29577951308232;
        return Vector3{static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r)), 0};
    };
    // Rounds up to 360 and is not wrapped to 0, so code that uses the result as an index or
    // compares it with 0 has to allow for both.
    EXPECT_EQ(Utils::GetAngleFromVectorInteger(dirAt(359.6)), 360.0f);
    EXPECT_EQ(Utils::GetAngleFromVectorInteger(dirAt(10.4)), 10.0f);
    EXPECT_EQ(std::nearbyint(2.5f), 2.0f) << "the rounding mode the helper relies on";
    EXPECT_EQ(std::nearbyint(3.5f), 4.0f);
}

TEST(UtilsVectorTest, VectorsFromAnglesAndRotations) {
    Vector3 up = Utils::GetVectorFromAngle(90);
    EXPECT_NEAR(up.x, 0, 1e-6);
    EXPECT_NE(up.x, 0.0f) << "single-precision cosine of 90 degrees is tiny, not zero";
    EXPECT_FLOAT_EQ(up.y, 1);
    // This helper takes radians, unlike GetVectorFromAngle above: half of pi is the quarter turn.
    Vector2 r = Utils::RotateVector2({1, 0}, 3.14159265f / 2);
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_NEAR(r.y, 1, 1e-6);
    Vector2 radians = Utils::RotateVector2({1, 0}, 90);  // 90 radians, not degrees
    EXPECT_NEAR(radians.x, std::cos(90.0f), 1e-5);
    // This one takes degrees and turns only x and y; the z of 5 passes through.
    Vector3 turned = Utils::ApplyRotationToVector({1, 0, 5}, 90.0f);
    EXPECT_NEAR(turned.x, 0, 1e-6);
    EXPECT_NEAR(turned.y, 1, 1e-6);
    EXPECT_EQ(turned.z, 5);
    // The overload with a vector turns by that vector's angle: (-1, 0) lies at 180 degrees, so (1,
    // 0) ends at (-1, 0).
    Vector3 byVector = Utils::ApplyRotationToVector({1, 0, 0}, Vector3{-1, 0, 0});
    EXPECT_NEAR(byVector.x, -1, 1e-6);
}

TEST(UtilsVectorTest, RandomDirectionIsUnitOrZero) {
    World world({1.0 / 240, 24, 7});
    for (int i = 0; i < 200; ++i) {
        Vector3 d = Utils::GetRandomDir();
        EXPECT_EQ(d.z, 0);
        float len = d.Length();
        // A direction of zero length is a permitted result, so callers must not divide by its
        // length.
        EXPECT_TRUE(std::fabs(len - 1) < 1e-5 || len == 0) << len;
    }
    int heads = 0;
    for (int i = 0; i < 1000; ++i)
        heads += Utils::RandomBolean() ? 1 : 0;
    // A fair coin gives 500 heads on average with a deviation of about 16, so limits 100 away
    // leave ample room for chance.
    EXPECT_GT(heads, 400);
    EXPECT_LT(heads, 600);
}

TEST(UtilsVectorTest, RemoveDuplicateValuesKeepsTheFirstOfEach) {
    std::vector<std::pair<std::string, int>> d{{"a", 1}, {"b", 2}, {"c", 1}, {"d", 2}, {"e", 3}};
    // Entries are compared by value, not by key: c goes because a already holds 1, and d because b
    // holds 2. The order of the rest is kept.
    auto kept = Utils::RemoveDuplicateValues(d);
    EXPECT_EQ(kept, (std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 2}, {"e", 3}}));
    EXPECT_EQ(d.size(), 5u) << "the input is not changed";
}

TEST(UtilsVectorTest, ShuffleKeepsTheElements) {
    std::vector<int> empty, one{7};
    // Lists with nothing to swap must pass through unharmed.
    Utils::Shuffle(empty);
    Utils::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{7});
    std::vector<int> many(50);
    for (int i = 0; i < 50; ++i)
        many[i] = i;
    std::vector<int> shuffled = many;
    Utils::Shuffle(shuffled);
    EXPECT_NE(shuffled, many) << "50 elements coming out in order is a 1 in 50! chance";
    // Sorting and comparing shows that no element was lost or doubled.
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, many);
}

TEST(UtilsVectorTest, AnchoredPointToWorld) {
    World world;
    GameObject* g = world.CreateGameObject("g");
    g->GetTransform().anchoredPosition = {100, 50};
    g->GetTransform().localScale = {2, 2, 1};
    // The point is scaled before the element's own position is added: 100 + 10 * 2 = 120 and 50 +
    // 10 * 2 = 70.
    EXPECT_EQ(Utils::AnchoredPositionToWorldPosition(g->GetTransform(), {10, 10}), (Vector3{120, 70, 0}));
}

TEST(UtilsVectorTest, RemoveCollisionPairsEveryColliderOfOneListWithTheOther) {
    World world;
    auto make = [&] { return world.CreateGameObject("c")->AddComponent<Collider2D>(); };
    Collider2D *a1 = make(), *a2 = make(), *b1 = make(), *other = make();
    Utils::RemoveCollision({a1, a2}, {});
    Utils::RemoveCollision({}, {b1});
    EXPECT_FALSE(a1->IsIgnoring(*b1)) << "an empty list on either side does nothing";
    Utils::RemoveCollision({a1, a2}, {b1});
    EXPECT_TRUE(a1->IsIgnoring(*b1));
    // Asked from the other side, to show that ignoring works both ways. Colliders within one list,
    // such as a1 and a2, still collide with each other.
    EXPECT_TRUE(b1->IsIgnoring(*a2));
    EXPECT_FALSE(a1->IsIgnoring(*a2));
    EXPECT_FALSE(other->IsIgnoring(*b1));
}

TEST(UtilsVectorTest, ThePointerInWorldSpace) {
    World world;
    Screen::Set(world, 1280, 720, 1);
    EventSystem events(world);
    // The pointer's y counts from the top, so subtracting 36 moves it up. In world units, 64 * 1.5
    // = 96 and 36 * 1.5 = 54.
    events.PointerMove(640 + 64, 360 - 36);  // top-left pixels: a tenth of the way right and up
    world.Tick();
    Vector3 p = Utils::GetMouseWorldPosition();
    EXPECT_NEAR(p.x, 96, 1e-3) << "1280x720 shows the 1920x1080 reference at two thirds";
    EXPECT_NEAR(p.y, 54, 1e-3);
    EXPECT_EQ(p.z, 0);
    // A given screen point counts from the bottom-left corner, unlike the pointer events: (0, 0)
    // is half of 1920 to the left and half of 1080 below the centre.
    Vector3 withZ = Utils::GetMouseWorldPositionWithZ(Vector3{0, 0, 10}, *Camera::Main());
    EXPECT_NEAR(withZ.x, -960, 1e-3);
    EXPECT_NEAR(withZ.y, -540, 1e-3);
    EXPECT_EQ(Utils::GetMouseWorldPositionWithZ().XY(), p.XY());
}
