// The geometry of filled images: the part of the rectangle each fill method covers, and the texture
// coordinates that go with it.
#include "platform/render/FillGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace platform {
namespace {

using Fill = FillGeometry::Fill;
const Image::Area AREA{-100, -50, 300, 150};  // 400 x 200, centre (100, 50)

float PolygonArea(const std::vector<GeometryVertex>& v, const std::vector<int>& idx) {
    float total = 0;
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        Vector2 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
        total += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return total;
}

bool Covers(const std::vector<GeometryVertex>& v, const std::vector<int>& idx, Vector2 p) {
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        Vector2 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
        float d1 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        float d2 = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
        float d3 = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
        bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos))
            return true;
    }
    return false;
}

struct LinearCase {
    const char* name;
    Image::FillMethod method;
    int origin;
    float amount;
    Image::Area covered;
};

class LinearFill : public ::testing::TestWithParam<LinearCase> {};

TEST_P(LinearFill, CutsTheRectangleAtTheAmountFromTheOrigin) {
    const LinearCase& c = GetParam();
    std::vector<GeometryVertex> v;
    std::vector<int> idx;
    auto shape =
        FillGeometry::Build(AREA, Fill{Image::Type::FILLED, c.method, c.origin, c.amount, true}, v, idx);
    ASSERT_EQ(shape, FillGeometry::Shape::QUAD);
    ASSERT_EQ(v.size(), 4u);
    // Bottom left and top right; the texture coordinates are those of the same points of the sprite.
    EXPECT_FLOAT_EQ(v[0].position.x, c.covered.xMin);
    EXPECT_FLOAT_EQ(v[0].position.y, c.covered.yMin);
    EXPECT_FLOAT_EQ(v[2].position.x, c.covered.xMax);
    EXPECT_FLOAT_EQ(v[2].position.y, c.covered.yMax);
    EXPECT_FLOAT_EQ(v[0].uv.x, (c.covered.xMin - AREA.xMin) / 400);
    EXPECT_FLOAT_EQ(v[0].uv.y, (AREA.yMax - c.covered.yMin) / 200);
    EXPECT_FLOAT_EQ(v[2].uv.x, (c.covered.xMax - AREA.xMin) / 400);
    EXPECT_FLOAT_EQ(v[2].uv.y, (AREA.yMax - c.covered.yMax) / 200);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinearFill,
    ::testing::Values(
        LinearCase{"HorizontalFromLeft", Image::FillMethod::HORIZONTAL, 0, 0.25f, {-100, -50, 0, 150}},
        LinearCase{"HorizontalFromRight", Image::FillMethod::HORIZONTAL, 1, 0.25f, {200, -50, 300, 150}},
        LinearCase{"VerticalFromBottom", Image::FillMethod::VERTICAL, 0, 0.75f, {-100, -50, 300, 100}},
        LinearCase{"VerticalFromTop", Image::FillMethod::VERTICAL, 1, 0.75f, {-100, 0, 300, 150}},
        LinearCase{"AmountAboveOneIsFull", Image::FillMethod::HORIZONTAL, 0, 1.5f, {-100, -50, 300, 150}}),
    [](const ::testing::TestParamInfo<LinearCase>& info) { return std::string(info.param.name); });

TEST(FillGeometry, SimpleImageIgnoresTheFillAmountAndEmptyFillsDrawNothing) {
    std::vector<GeometryVertex> v;
    std::vector<int> idx;
    EXPECT_EQ(FillGeometry::Build(
                  AREA, Fill{Image::Type::SIMPLE, Image::FillMethod::HORIZONTAL, 0, 0.1f, true}, v, idx),
              FillGeometry::Shape::QUAD);
    EXPECT_FLOAT_EQ(PolygonArea(v, idx), 400 * 200);
    for (float amount : {0.0f, -0.5f}) {
        EXPECT_EQ(FillGeometry::Build(
                      AREA, Fill{Image::Type::FILLED, Image::FillMethod::RADIAL360, 0, amount, true}, v, idx),
                  FillGeometry::Shape::NONE);
        EXPECT_TRUE(v.empty());
        EXPECT_TRUE(idx.empty());
    }
}

// A radial fill sweeps from its origin edge around the centre: the area covered is not proportional to
// the angle on a rectangle, so the test measures the wedge against the rectangle directly, point by
// point, for every origin, both directions and many amounts.
TEST(FillGeometry, RadialFillCoversExactlyTheSweptWedge) {
    const Vector2 centre{100, 50};
    const float startAngles[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    std::vector<GeometryVertex> v;
    std::vector<int> idx;
    for (int origin = 0; origin < 4; ++origin) {
        for (bool clockwise : {true, false}) {
            for (float amount : {0.05f, 0.125f, 0.3f, 0.5f, 0.62f, 0.875f, 0.99f}) {
                auto shape = FillGeometry::Build(
                    AREA, Fill{Image::Type::FILLED, Image::FillMethod::RADIAL360, origin, amount, clockwise},
                    v, idx);
                ASSERT_EQ(shape, FillGeometry::Shape::FAN);
                SCOPED_TRACE(::testing::Message()
                             << "origin " << origin << (clockwise ? " cw " : " ccw ") << amount);
                int wrong = 0;
                for (float y = AREA.yMin + 2.5f; y < AREA.yMax; y += 5) {
                    for (float x = AREA.xMin + 2.5f; x < AREA.xMax; x += 5) {
                        float angle =
                            std::atan2(y - centre.y, x - centre.x) * 180 / std::numbers::pi_v<float>;
                        float offset =
                            (clockwise ? startAngles[origin] - angle : angle - startAngles[origin]);
                        offset = std::fmod(offset + 720, 360.0f);
                        bool expected = offset < amount * 360;
                        // Points within a degree of either edge may go either way.
                        if (std::fabs(offset - amount * 360) < 1 || offset < 1 || offset > 359)
                            continue;
                        if (Covers(v, idx, {x, y}) != expected)
                            ++wrong;
                    }
                }
                EXPECT_EQ(wrong, 0);
                // Texture coordinates follow the positions.
                for (const GeometryVertex& p : v) {
                    EXPECT_NEAR(p.uv.x, (p.position.x - AREA.xMin) / 400, 1e-5f);
                    EXPECT_NEAR(p.uv.y, (AREA.yMax - p.position.y) / 200, 1e-5f);
                }
            }
        }
    }
}

// The stop-all ring, a square 400 pixels wide filled clockwise from the top: every texture coordinate of
// every amount lies in [0, 1]. A hair outside, at a sweep just past a corner (0.8759 of a turn), made SDL
// refuse the whole draw, and the ring vanished for a moment once a loop.
TEST(FillGeometry, RadialTextureCoordinatesStayOnTheSpriteAtEveryAmount) {
    const Image::Area ring{-100, -100, 100, 100};
    std::vector<GeometryVertex> v;
    std::vector<int> idx;
    for (int step = 1; step < 4000; ++step) {
        const float amount = static_cast<float>(step) / 4000.0f;
        FillGeometry::Build(ring, Fill{Image::Type::FILLED, Image::FillMethod::RADIAL360, 2, amount, true}, v,
                            idx);
        for (const GeometryVertex& p : v) {
            ASSERT_GE(p.uv.x, 0.0f) << amount;
            ASSERT_LE(p.uv.x, 1.0f) << amount;
            ASSERT_GE(p.uv.y, 0.0f) << amount;
            ASSERT_LE(p.uv.y, 1.0f) << amount;
        }
    }
}

// Half a turn from the bottom, clockwise, is exactly the left half; from the top, anticlockwise, too.
TEST(FillGeometry, RadialHalfIsHalfTheRectangle) {
    std::vector<GeometryVertex> v;
    std::vector<int> idx;
    FillGeometry::Build(AREA, Fill{Image::Type::FILLED, Image::FillMethod::RADIAL360, 0, 0.5f, true}, v, idx);
    EXPECT_NEAR(PolygonArea(v, idx), 400 * 200 / 2, 1e-1f);
    EXPECT_TRUE(Covers(v, idx, {-90, 140}));
    EXPECT_FALSE(Covers(v, idx, {290, 140}));
    FillGeometry::Build(AREA, Fill{Image::Type::FILLED, Image::FillMethod::RADIAL360, 2, 0.5f, false}, v,
                        idx);
    EXPECT_NEAR(PolygonArea(v, idx), 400 * 200 / 2, 1e-1f);
    EXPECT_TRUE(Covers(v, idx, {-90, -40}));
    EXPECT_FALSE(Covers(v, idx, {290, -40}));
}

}  // namespace
}  // namespace platform
