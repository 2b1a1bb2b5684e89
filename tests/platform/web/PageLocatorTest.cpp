// What the page learns of an object's touch area: its size on the screen in canvas pixels, the graphic's
// touch area where it has one, at the screen's scale.
#include <gtest/gtest.h>

#include "../ui/UiTestScene.h"
#include "platform/web/PageLocator.h"

namespace platform::uitest {
namespace {

TEST(PageLocator, TouchSizeIsTheGraphicsTouchAreaOnTheScreen) {
    UiScene scene(851 * 3, 393 * 3, 3.0f);  // a phone held sideways at three pixels a point
    GameObject* icon = scene.AddBox("Icon", {0, 0}, {112, 112});
    scene.AddBox("Plain", {300, 0}, {200, 100});
    scene.canvas->ApplyReferenceSize();
    const float scale = scene.Scaler().Scale();
    Vector2 size;
    ASSERT_TRUE(PageLocator::TouchSize(scene.world, "Icon", size));
    EXPECT_NEAR(size.x, 112 * scale, 1e-2f);
    icon->GetComponent<Image>()->touchSize = {132, 132};
    ASSERT_TRUE(PageLocator::TouchSize(scene.world, "Icon", size));
    EXPECT_NEAR(size.x, 132 * scale, 1e-2f);
    EXPECT_NEAR(size.y, 132 * scale, 1e-2f);
    EXPECT_GE(size.y / 3.0f, 44.0f) << "a thumb's 44 points";
    ASSERT_TRUE(PageLocator::TouchSize(scene.world, "Plain", size));
    EXPECT_NEAR(size.x, 200 * scale, 1e-2f);
    EXPECT_NEAR(size.y, 100 * scale, 1e-2f);
    icon->SetActive(false);
    EXPECT_FALSE(PageLocator::TouchSize(scene.world, "Icon", size)) << "not there";
    EXPECT_FALSE(PageLocator::TouchSize(scene.world, "Nobody", size));
    PageLocator::Set({});
    EXPECT_FALSE(PageLocator::TouchSize("Plain", size)) << "no World set";
}

}  // namespace
}  // namespace platform::uitest
