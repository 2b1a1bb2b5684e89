// The canvas scaler and the conversions between screen points, world points and rectangles' local
// points, at window sizes of every aspect.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestScene.h"
#include "platform/ui/Camera.h"

namespace platform::uitest {
namespace {

struct ScreenSize {
    int width;
    int height;
};

class AtEveryWindowSize : public ::testing::TestWithParam<ScreenSize> {};

void ExpectNear(Vector2 actual, Vector2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// The whole reference area is visible and as large as the window allows, centred.
TEST_P(AtEveryWindowSize, ReferenceAreaFitsCentred) {
    const ScreenSize s = GetParam();
    CanvasScaler scaler(Vector2{static_cast<float>(s.width), static_cast<float>(s.height)});
    Rect view = scaler.Viewport();
    EXPECT_LE(view.width, s.width + 1e-3f);
    EXPECT_LE(view.height, s.height + 1e-3f);
    // One of the two sides fills the window exactly.
    EXPECT_TRUE(std::fabs(view.width - s.width) < 1e-3f || std::fabs(view.height - s.height) < 1e-3f);
    EXPECT_NEAR(view.width / view.height, 1920.0f / 1080.0f, 1e-3f);
    EXPECT_NEAR(view.x * 2 + view.width, static_cast<float>(s.width), 1e-3f);
    EXPECT_NEAR(view.y * 2 + view.height, static_cast<float>(s.height), 1e-3f);
    // The reference corners land on the viewport's corners (pixel space: y down).
    ExpectNear(scaler.CanvasToPixel({-960, 540}), {view.x, view.y});
    ExpectNear(scaler.CanvasToPixel({960, -540}), {view.x + view.width, view.y + view.height});
}

// screen -> world -> screen, and world -> screen -> world, with the main camera and with the canvas.
TEST_P(AtEveryWindowSize, CameraRoundTrips) {
    const ScreenSize s = GetParam();
    UiScene scene(s.width, s.height);
    Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    for (Vector2 p : {Vector2{0, 0}, Vector2{1, 1}, Vector2{s.width * 0.25f, s.height * 0.75f},
                      Vector2{static_cast<float>(s.width), static_cast<float>(s.height)}}) {
        Vector3 world = camera->ScreenToWorldPoint(Vector3{p.x, p.y, 10});
        EXPECT_NEAR(world.z, 0.0f, 1e-5f);  // 10 in front of the camera at z -10
        Vector3 back = camera->WorldToScreenPoint(world);
        ExpectNear(back.XY(), p);
        EXPECT_NEAR(back.z, 10.0f, 1e-5f);
    }
    // The screen's centre is the world's origin, and the reference area's top-right corner is at
    // (960, 540) in the world.
    ExpectNear(camera->ScreenToWorldPoint(Vector3{s.width / 2.0f, s.height / 2.0f, 0}).XY(), {0, 0});
    Rect view = scene.Scaler().Viewport();
    Vector2 topRightScreen{view.x + view.width, s.height - view.y};
    ExpectNear(camera->ScreenToWorldPoint(Vector3(topRightScreen, 0)).XY(), {960, 540}, 1e-2f);
}

// A point in a nested, moved, rotated and scaled rectangle: screen -> local -> world -> screen, and the
// local point of the rectangle's own corners.
TEST_P(AtEveryWindowSize, LocalPointInRectangleRoundTrips) {
    const ScreenSize s = GetParam();
    UiScene scene(s.width, s.height);
    GameObject* panel = scene.AddBox("Panel", {200, -100}, {600, 400});
    panel->GetTransform().localRotation = 30;
    panel->GetTransform().localScale = {1.5f, 0.5f, 1};
    GameObject* item = scene.AddBox("Item", {50, 40}, {100, 80}, panel);
    item->GetTransform().pivot = {0, 1};
    item->GetTransform().localRotation = -10;
    RectTransform& rect = item->GetTransform();

    for (Camera* camera : {Camera::Main(), static_cast<Camera*>(nullptr)}) {
        Vector2 corners[4];
        rect.GetWorldCorners(corners);
        Rect local = rect.GetRect();
        const Vector2 localCorners[4] = {
            local.Min(), {local.x, local.y + local.height}, local.Max(), {local.x + local.width, local.y}};
        for (int i = 0; i < 4; ++i) {
            Vector2 screen = RectTransformUtility::WorldToScreenPoint(camera, Vector3(corners[i], 0));
            Vector2 back;
            ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screen, camera, back));
            ExpectNear(back, localCorners[i], 2e-2f);
        }
        Vector2 inside = scene.ScreenPoint(rect.TransformPoint(Vector3{30, -20, 0}).XY());
        EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rect, inside, camera));
        Vector2 outside = scene.ScreenPoint(rect.TransformPoint(Vector3{-5, 5, 0}).XY());
        EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rect, outside, camera));
    }
}

// The canvas covers the whole screen: its rectangle is the screen in canvas units, at least the reference
// area both ways; what is anchored to a corner of the canvas lands on that corner of the screen, and a
// picture that covers the canvas reaches every edge.
TEST_P(AtEveryWindowSize, CanvasCoversTheScreenAndCornersKeepToIt) {
    const ScreenSize s = GetParam();
    UiScene scene(s.width, s.height);
    scene.canvas->ApplyReferenceSize();
    const Vector2 size = scene.canvasObject->GetTransform().GetSize();
    EXPECT_GE(size.x, 1920 - 1e-2f);
    EXPECT_GE(size.y, 1080 - 1e-2f);
    EXPECT_TRUE(std::fabs(size.x - 1920) < 1e-2f || std::fabs(size.y - 1080) < 1e-2f) << "grown one way only";
    ExpectNear(size * scene.Scaler().Scale(), {static_cast<float>(s.width), static_cast<float>(s.height)},
               1e-2f);
    GameObject* corner = scene.AddBox("TopRight", {-60, -40}, {120, 80});
    RectTransform& t = corner->GetTransform();
    t.anchorMin = t.anchorMax = {1, 1};
    const Vector2 pixel = scene.Pixel(t.TransformPoint(Vector3{60, 40, 0}).XY());
    ExpectNear(pixel, {static_cast<float>(s.width), 0}, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AtEveryWindowSize,
                         ::testing::Values(ScreenSize{1920, 1080}, ScreenSize{1280, 720},
                                           ScreenSize{3840, 2160}, ScreenSize{800, 600},
                                           ScreenSize{2560, 1080}, ScreenSize{1080, 1920},
                                           ScreenSize{1000, 1000}, ScreenSize{333, 777}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// The numbers the game's swipe code and loop icons see, worked out by hand for a 1280x720 window
// (scale 2/3) and a 1000x1000 one (scale 0.52..., bars above and below).
TEST(ScreenConversion, KnownPoints) {
    {
        UiScene scene(1280, 720);
        Vector3 w = Camera::Main()->ScreenToWorldPoint(Vector3{1280, 720, 0});
        ExpectNear(w.XY(), {960, 540});
        ExpectNear(scene.Pixel({0, 0}), {640, 360});
        ExpectNear(scene.Pixel({-960, 540}), {0, 0});
    }
    {
        UiScene scene(1000, 1000);
        float scale = 1000.0f / 1920.0f;
        EXPECT_FLOAT_EQ(scene.Scaler().Scale(), scale);
        Rect view = scene.Scaler().Viewport();
        EXPECT_NEAR(view.y, (1000 - 1080 * scale) / 2, 1e-3f);
        // A loop icon's parent at the canvas centre: the screen point 100 pixels right of the screen's
        // centre is 100 / scale units right in the parent.
        GameObject* bar = scene.AddBox("Bar", {0, 0}, {1920, 200});
        Vector2 local;
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(bar->GetTransform(), {600, 500},
                                                                             Camera::Main(), local));
        ExpectNear(local, {100 / scale, 0}, 1e-2f);
    }
}

// A rectangle scaled to nothing has no local points.
TEST(ScreenConversion, CollapsedRectangleHasNoLocalPoint) {
    UiScene scene;
    GameObject* g = scene.AddBox("Flat", {0, 0}, {100, 100});
    g->GetTransform().localScale = {0, 1, 1};
    Vector2 local{5, 5};
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(g->GetTransform(), {960, 540},
                                                                          nullptr, local));
    EXPECT_EQ(local, (Vector2{0, 0}));
}

}  // namespace
}  // namespace platform::uitest
