// The drag test element follows the pointer and writes where it went.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "stage/Test.h"
#include "support/LogCapture.h"

using namespace platform;

namespace {

TEST(TestDragTest, FollowsThePointerInCanvasUnitsAndLogsItsAnchoredPosition) {
    World world;
    LogCapture log;
    GameObject* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* element = world.CreateGameObject("Draggable", canvas);
    element->AddComponent<Image>();
    element->AddComponent<quibblo::Test>();
    EventSystem events(world);
    world.Tick(0.05f);

    // The 1280x720 screen shows the 1920x1080 canvas: a pixel is 1.5 canvas units.
    events.PointerDown(640, 360);
    world.Tick(0.05f);
    events.PointerMove(660, 360);
    world.Tick(0.05f);
    events.PointerMove(700, 340);
    world.Tick(0.05f);
    events.PointerUp(700, 340);
    world.Tick(0.05f);
    EXPECT_EQ(element->GetTransform().anchoredPosition, (Vector2{90, 30}));
    const auto lines = log.Texts(LogLevel::INFO);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "OnDrag => anchoredPosition : (90.00, 30.00), ");
}

}  // namespace
