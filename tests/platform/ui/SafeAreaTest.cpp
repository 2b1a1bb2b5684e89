// The safe area: the insets a phone's notch, camera hole or home bar take from the screen, reported by the
// device in points and held by a World in pixels, and the controls that keep clear of them (SafeArea)
// while backgrounds and what is anchored to the middle stay where they are.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/scene/Template.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/SafeArea.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SmallScreenLayout.h"

namespace platform {
namespace {

// A phone held sideways with its notch on the left: 844x390 points at three pixels a point, 47 points
// taken on either side (the rounded corners take the other) and 21 at the bottom (the home bar).
constexpr int PHONE_W = 2532, PHONE_H = 1170;
constexpr float PHONE_DENSITY = 3;
constexpr Screen::Insets NOTCH_POINTS{47, 0, 47, 21};
constexpr Screen::Insets NOTCH_PIXELS{141, 0, 141, 63};

class DeviceReport : public ::testing::Test {
protected:
    ~DeviceReport() override { Screen::ForgetDeviceSafeArea(); }
    World world;
};

TEST_F(DeviceReport, TheDevicesPointsReachTheWorldInPixelsAtItsDensity) {
    Screen::Set(world, PHONE_W, PHONE_H, PHONE_DENSITY);
    EXPECT_EQ(Screen::Of(world).safeArea, Screen::Insets{}) << "all of it safe until the device says";
    Screen::ReportDeviceSafeArea(NOTCH_POINTS);
    Screen::Set(world, PHONE_W, PHONE_H, PHONE_DENSITY);
    EXPECT_EQ(Screen::Of(world).safeArea, NOTCH_PIXELS);
    // Turned round, the notch is on the right; the next frame's report says so.
    Screen::ReportDeviceSafeArea({0, 0, 47, 21});
    Screen::Set(world, PHONE_W, PHONE_H, PHONE_DENSITY);
    EXPECT_EQ(Screen::Of(world).safeArea, (Screen::Insets{0, 0, 141, 63}));
    // A World run next on the same display has it from its first frame.
    World next;
    Screen::Set(next, PHONE_W, PHONE_H, PHONE_DENSITY);
    EXPECT_EQ(Screen::Of(next).safeArea, (Screen::Insets{0, 0, 141, 63}));
}

TEST_F(DeviceReport, WithoutAReportAWorldKeepsTheInsetsItWasGiven) {
    Screen::Set(world, PHONE_W, PHONE_H, PHONE_DENSITY);
    Screen::SetSafeArea(world, NOTCH_PIXELS);
    Screen::Set(world, PHONE_W, PHONE_H, PHONE_DENSITY);
    EXPECT_EQ(Screen::Of(world).safeArea, NOTCH_PIXELS);
}

// Whatever is reported, what is left is never less than nothing: no negative inset, none past the screen,
// the two of a pair together no more than its side; nonsense (not a number) counts as none.
TEST_F(DeviceReport, InsetsAreKeptWithinTheScreen) {
    struct Case {
        const char* what;
        Screen::Insets reported;
        Screen::Insets kept;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"negative", {-10, -1, 5, 0}, {0, 0, 5, 0}},
        {"past the screen", {900, 500, 100, 100}, {800, 400, 0, 0}},
        {"a pair wider than the side", {500, 0, 500, 0}, {500, 0, 300, 0}},
        {"not a number", {nan, 10, nan, 10}, {0, 10, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen::ReportDeviceSafeArea(c.reported);
        Screen::Set(world, 800, 400, 1);
        EXPECT_EQ(Screen::Of(world).safeArea, c.kept);
    }
}

// Which way, and how far, each anchoring moves: in from the sides it is anchored to, by their insets in
// canvas units; the middle, a centred edge's other axis and a stretch do not move.
TEST(SafeAreaShift, InFromTheSidesAnObjectIsAnchoredTo) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax;
        Vector2 shift;
    };
    const float scale = 0.5f;  // pixels a canvas unit
    const Screen::Insets insets{40, 10, 60, 20};
    const Case cases[] = {
        {"top left", {0, 1}, {0, 1}, {80, -20}},
        {"top right", {1, 1}, {1, 1}, {-120, -20}},
        {"bottom right", {1, 0}, {1, 0}, {-120, 40}},
        {"bottom left", {0, 0}, {0, 0}, {80, 40}},
        {"top, centred", {0.5f, 1}, {0.5f, 1}, {0, -20}},
        {"left, halfway up", {0, 0.5f}, {0, 0.5f}, {80, 0}},
        {"the middle", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}},
        {"the floor line", {0.5f, 0.24f}, {0.5f, 0.24f}, {0, 0}},
        {"stretched (a background)", {0, 0}, {1, 1}, {0, 0}},
        {"stretched across the bottom", {0, 0}, {1, 0}, {0, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector2 shift = SafeArea::Shift(c.anchorMin, c.anchorMax, insets, scale);
        EXPECT_FLOAT_EQ(shift.x, c.shift.x);
        EXPECT_FLOAT_EQ(shift.y, c.shift.y);
    }
    EXPECT_FLOAT_EQ(SafeArea::Shift({0, 1}, {0, 1}, insets, 0).x, 0) << "no screen: no shift";
}

// A stage's corner button and its background on a canvas, as a template makes them.
class SafeAreaOnCanvas : public ::testing::Test {
protected:
    ~SafeAreaOnCanvas() override { Screen::ForgetDeviceSafeArea(); }

    void Build(const std::string& buttonComponents) {
        Screen::Set(world, PHONE_W, PHONE_H, PHONE_DENSITY);
        const std::string json = R"({"name": "UI", "components": [{"type": "Canvas"}], "children": [
            {"name": "Stage", "rect": {"stretch": true}, "children": [
              {"name": "Background", "rect": {"stretch": true}, "components": [{"type": "Image"}, {"type": "SafeArea"}]},
              {"name": "ExitButton", "rect": {"anchor": [0, 1], "pos": [90, -228], "size": [110, 110]},
               "components": [{"type": "Image"}, )" +
                                 buttonComponents + R"(]}]}]})";
        scene = Template::Parse(json, "safe_area.json");
        ASSERT_NE(scene, nullptr);
        root = scene->Instantiate(world, nullptr, nullptr);
        ASSERT_NE(root, nullptr);
        button = &root->Find("Stage/ExitButton")->GetTransform();
        background = &root->Find("Stage/Background")->GetTransform();
    }
    // Canvas units per point on the phone: 1080 reference units over its 390 points.
    static float Units(float points) {
        return points * PHONE_DENSITY / CanvasScaler(Vector2{PHONE_W, PHONE_H}).Scale();
    }
    void Frame(const Screen::Insets& points) {
        Screen::ReportDeviceSafeArea(points);
        Screen::Set(world, PHONE_W, PHONE_H, PHONE_DENSITY);
        world.Tick();
    }

    World world;
    std::unique_ptr<Template> scene;
    GameObject* root = nullptr;
    RectTransform* button = nullptr;
    RectTransform* background = nullptr;
};

TEST_F(SafeAreaOnCanvas, AControlMovesInAndOutWithTheInsetsAndTheBackgroundStays) {
    Build(R"({"type": "SafeArea"})");
    world.Tick();
    EXPECT_FLOAT_EQ(button->anchoredPosition.x, 90);
    Frame(NOTCH_POINTS);
    EXPECT_NEAR(button->anchoredPosition.x, 90 + Units(47), 1e-3f);
    EXPECT_FLOAT_EQ(button->anchoredPosition.y, -228) << "nothing is taken at the top";
    // Turned round: the notch is on the right, the left has only what the rounded corner takes.
    Frame({12, 0, 47, 21});
    EXPECT_NEAR(button->anchoredPosition.x, 90 + Units(12), 1e-3f);
    Frame({});
    EXPECT_FLOAT_EQ(button->anchoredPosition.x, 90);
    EXPECT_FLOAT_EQ(background->anchoredPosition.x, 0);
    EXPECT_FLOAT_EQ(background->anchoredPosition.y, 0);
    // The background still reaches every edge.
    EXPECT_FLOAT_EQ(background->GetRect().width, CanvasScaler(Vector2{PHONE_W, PHONE_H}).CanvasSize().x);
}

// A screen that has its insets before the stage is made: the first frame already has the button moved in,
// and where the small screen's layout puts it, whichever of the two wakes first.
TEST_F(SafeAreaOnCanvas, ItKeepsTheSmallScreensLayoutInEitherOrder) {
    for (const char* components :
         {R"({"type": "SmallScreenLayout", "pos": [70, -200]}, {"type": "SafeArea"})",
          R"({"type": "SafeArea"}, {"type": "SmallScreenLayout", "pos": [70, -200]})"}) {
        SCOPED_TRACE(components);
        Screen::ReportDeviceSafeArea(NOTCH_POINTS);
        Build(components);
        ASSERT_TRUE(Screen::IsSmall(Screen::Of(world)));
        EXPECT_NEAR(button->anchoredPosition.x, 70 + Units(47), 1e-3f) << "at once, before any tick";
        EXPECT_FLOAT_EQ(button->anchoredPosition.y, -200);
        world.Tick();
        EXPECT_NEAR(button->anchoredPosition.x, 70 + Units(47), 1e-3f) << "and not moved twice";
        Frame({});
        EXPECT_NEAR(button->anchoredPosition.x, 70, 1e-3f);
        world.Destroy(root);
        world.Tick();
    }
}

}  // namespace
}  // namespace platform
