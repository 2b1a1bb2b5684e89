// Pointer events: the orders the stage's drag and drop and the performer's tap and swipe rely on, who
// is hit, who receives, and what Input reports.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "platform/ui/Input.h"

namespace platform::uitest {
namespace {

using Journal = std::vector<std::string>;

enum class Act { DOWN, MOVE, UP };
struct Step {
    Act act;
    Vector2 at;  // canvas units
};

struct OrderCase {
    const char* name;
    bool aDrags;
    bool aFollows;
    bool aHidesWhileDragged;
    float density;
    std::vector<Step> steps;
    Journal expected;
};

// A at the left, B at the right, 600 units apart; on a 1920x1080 screen one unit is one pixel.
constexpr Vector2 A{-300, 0};
constexpr Vector2 B{300, 0};

class EventOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(EventOrder, DeliversEventsInTheOrderTheGameRelyOn) {
    const OrderCase& c = GetParam();
    UiScene scene(1920, 1080, c.density);
    Journal journal;
    GameObject* a = scene.AddBox("A", A, {200, 200});
    GameObject* b = scene.AddBox("B", B, {200, 200});
    EventRecorder* ra = nullptr;
    if (c.aDrags) {
        auto* d = a->AddComponent<DragRecorder>();
        d->followPointer = c.aFollows;
        d->hideFromRaycastWhileDragged = c.aHidesWhileDragged;
        ra = d;
    } else {
        ra = a->AddComponent<EventRecorder>();
    }
    ra->journal = &journal;
    ra->name = "A";
    auto* rb = b->AddComponent<EventRecorder>();
    rb->journal = &journal;
    rb->name = "B";

    for (const Step& s : c.steps) {
        switch (s.act) {
            case Act::DOWN:
                scene.Down(s.at);
                break;
            case Act::MOVE:
                scene.Move(s.at);
                break;
            case Act::UP:
                scene.Up(s.at);
                break;
        }
    }
    EXPECT_EQ(journal, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EventOrder,
    ::testing::Values(
        OrderCase{"PressAndReleaseOnOneObject",
                  false,
                  false,
                  false,
                  1.0f,
                  {{Act::DOWN, A}, {Act::UP, A}},
                  {"A:enter", "A:down", "A:up", "A:click"}},
        OrderCase{"PressOnAReleaseOnB",
                  false,
                  false,
                  false,
                  1.0f,
                  {{Act::DOWN, A}, {Act::MOVE, B}, {Act::UP, B}},
                  {"A:enter", "A:down", "A:exit", "B:enter", "A:up"}},
        OrderCase{"ReleaseOnBWithoutMovingThereFirst",
                  false,
                  false,
                  false,
                  1.0f,
                  {{Act::DOWN, A}, {Act::UP, B}},
                  {"A:enter", "A:down", "A:exit", "B:enter", "A:up"}},
        OrderCase{"DragAcrossAAndB",
                  true,
                  false,
                  false,
                  1.0f,
                  {{Act::DOWN, A}, {Act::MOVE, {-280, 0}}, {Act::MOVE, B}, {Act::UP, B}},
                  {"A:enter", "A:down", "A:beginDrag", "A:drag", "A:exit", "B:enter", "A:drag", "A:up",
                   "A:endDrag"}},
        OrderCase{"DraggedObjectThatStopsBeingARaycastTargetLetsBBeEntered",
                  true,
                  true,
                  true,
                  1.0f,
                  {{Act::DOWN, A},
                   {Act::MOVE, {-280, 0}},
                   {Act::MOVE, B},
                   {Act::MOVE, {310, 0}},
                   {Act::UP, {310, 0}}},
                  {"A:enter", "A:down", "A:beginDrag", "A:drag", "A:exit", "B:enter", "A:drag", "A:drag",
                   "A:up", "A:endDrag"}},
        OrderCase{"DragThatEndsOnTheObjectItBeganOnIsAlsoAClick",
                  true,
                  false,
                  false,
                  1.0f,
                  {{Act::DOWN, A}, {Act::MOVE, {-250, 0}}, {Act::MOVE, A}, {Act::UP, A}},
                  {"A:enter", "A:down", "A:beginDrag", "A:drag", "A:drag", "A:up", "A:click", "A:endDrag"}},
        OrderCase{"MovementBelowTheThresholdIsNoDrag",
                  true,
                  false,
                  false,
                  1.0f,
                  {{Act::DOWN, A}, {Act::MOVE, {-291, 0}}, {Act::MOVE, {-300, 9}}, {Act::UP, {-300, 9}}},
                  {"A:enter", "A:down", "A:up", "A:click"}},
        OrderCase{"ThresholdGrowsWithTheDisplayDensity",
                  true,
                  false,
                  false,
                  2.0f,
                  {{Act::DOWN, A}, {Act::MOVE, {-285, 0}}, {Act::MOVE, {-279, 0}}, {Act::UP, {-279, 0}}},
                  {"A:enter", "A:down", "A:beginDrag", "A:drag", "A:up", "A:click", "A:endDrag"}},
        OrderCase{"PressOnNothingThenMoveOntoA",
                  false,
                  false,
                  false,
                  1.0f,
                  {{Act::DOWN, {0, 0}}, {Act::MOVE, A}, {Act::UP, A}},
                  {"A:enter"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// A press on a child without handlers reaches the first parent that has them; the child's own sibling
// order decides who is on top.
TEST(EventSystem, HandlersAreFoundUpTheParentChain) {
    UiScene scene;
    Journal journal;
    GameObject* panel = scene.AddBox("Panel", {0, 0}, {800, 400});
    auto* r = panel->AddComponent<EventRecorder>();
    r->journal = &journal;
    r->name = "Panel";
    GameObject* label = scene.AddBox("Label", {0, 0}, {100, 50}, panel);
    scene.AddBox("Glyph", {0, 0}, {20, 20}, label);

    scene.Down({0, 0});
    scene.Up({0, 0});
    EXPECT_EQ(journal, (Journal{"Panel:enter", "Panel:down", "Panel:up", "Panel:click"}));
    EXPECT_EQ(scene.events.GetPointerData(0)->pointerCurrentRaycast.Get(),
              scene.canvasObject->Find("Panel/Label/Glyph"));
}

// Enter and exit go to each object between the hit and the parent the old and new hits share.
TEST(EventSystem, EnterAndExitStopAtTheSharedParent) {
    UiScene scene;
    Journal journal;
    GameObject* row = scene.AddBox("Row", {0, 0}, {1000, 300});
    GameObject* left = scene.AddBox("Left", {-250, 0}, {200, 200}, row);
    GameObject* right = scene.AddBox("Right", {250, 0}, {200, 200}, row);
    for (GameObject* g : {row, left, right}) {
        auto* r = g->AddComponent<EventRecorder>();
        r->journal = &journal;
        r->name = g->GetName();
    }
    scene.Move({-250, 0});
    scene.Move({250, 0});
    scene.Move({0, 0});
    scene.Move({0, 400});
    EXPECT_EQ(journal,
              (Journal{"Left:enter", "Row:enter", "Left:exit", "Right:enter", "Right:exit", "Row:exit"}));
}

struct HitCase {
    const char* name;
    Vector2 at;
    const char* expected;  // path below the canvas, "" for nothing
};

class HitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTest, FindsTheTopmostRaycastTarget) {
    UiScene scene;
    GameObject* back = scene.AddBox("Back", {0, 0}, {1000, 600});
    scene.AddBox("Under", {-200, 0}, {300, 300}, back);
    scene.AddBox("Over", {-100, 0}, {300, 300}, back);         // a later sibling: on top of Under
    scene.AddBox("Glass", {300, 0}, {300, 300}, back, false);  // not a raycast target
    GameObject* off = scene.AddBox("Off", {300, 200}, {100, 100}, back);
    off->SetActive(false);
    GameObject* disabled = scene.AddBox("Disabled", {-300, 250}, {100, 100}, back);
    disabled->GetComponent<Image>()->SetEnabled(false);
    // A second canvas, later in the hierarchy but sorted below the first one.
    scene.canvas->sortingOrder = 5;
    GameObject* lowCanvas = scene.world.CreateGameObject("LowCanvas");
    lowCanvas->AddComponent<Canvas>()->sortingOrder = -1;
    scene.AddBox("Popup", {400, -250}, {100, 100}, lowCanvas);
    scene.AddBox("Corner", {800, -450}, {100, 100}, lowCanvas);
    // A rotated, scaled child: hit in its own rotated rectangle, not its axis-aligned bounds.
    GameObject* diamond = scene.AddBox("Diamond", {-400, -200}, {100, 100}, back);
    diamond->GetTransform().localRotation = 45;
    diamond->GetTransform().localScale = {1.2f, 1.2f, 1};

    const HitCase& c = GetParam();
    GameObject* hit = scene.events.Raycast(scene.ScreenPoint(c.at));
    std::string path = hit ? hit->GetPath() : "";
    std::string expected = c.expected[0] ? std::string(c.expected) : "";
    EXPECT_EQ(path, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HitTest,
    ::testing::Values(
        HitCase{"LaterSiblingOnTop", {-120, 0}, "Canvas/Back/Over"},
        HitCase{"EarlierSiblingWhereItIsUncovered", {-330, 0}, "Canvas/Back/Under"},
        HitCase{"NotARaycastTargetLetsTheParentBeHit", {300, 0}, "Canvas/Back"},
        HitCase{"InactiveObjectIsNotHit", {300, 200}, "Canvas/Back"},
        HitCase{"DisabledImageIsNotHit", {-300, 250}, "Canvas/Back"},
        HitCase{"LowerSortedCanvasIsUnderneathThoughLaterInHierarchy", {400, -250}, "Canvas/Back"},
        HitCase{"LowerSortedCanvasIsHitWhereUncovered", {800, -450}, "LowCanvas/Corner"},
        HitCase{"RotatedRectangleHitAtItsTip", {-400, -200 + 80}, "Canvas/Back/Diamond"},
        HitCase{"RotatedRectangleMissedAtItsBoundsCorner", {-400 - 55, -200 - 55}, "Canvas/Back"},
        HitCase{"OutsideEverything", {700, 400}, ""}),
    [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

// Where the window is wider than the reference area, the bars show nothing that can be hit, even
// where an element reaches out beyond the reference area.
// A 2400x1080 screen is a 2400x1080 canvas: beside the reference area (from x = 240) it is hit too, and a
// button anchored to the canvas's left side is at the screen's left edge.
TEST(EventSystem, TheCanvasSidesBesideTheReferenceAreaAreHit) {
    UiScene scene(2400, 1080);
    GameObject* wide = scene.AddBox("Wide", {0, 0}, {3000, 200});
    GameObject* left = scene.AddBox("Left", {40, 300}, {60, 60});
    left->GetTransform().anchorMin = left->GetTransform().anchorMax = {0, 0.5f};
    EXPECT_EQ(scene.events.Raycast({1200, 540}), wide);
    EXPECT_EQ(scene.events.Raycast({100, 540}), wide);
    EXPECT_EQ(scene.events.Raycast({40, 840}), left);
    EXPECT_EQ(scene.events.Raycast({100, 840}), nullptr);
}

// A small picture with a thumb's touch area: pressed anywhere within touchSize about its centre, above
// what is under it, and not beyond.
TEST(EventSystem, TouchSizeGrowsTheAreaThatCatchesThePointer) {
    UiScene scene;  // 1920x1080: one unit a pixel
    GameObject* under = scene.AddBox("Under", {0, 0}, {1000, 1000});
    GameObject* icon = scene.AddBox("Icon", {0, 0}, {40, 40});
    icon->GetComponent<Image>()->touchSize = {132, 100};
    EXPECT_EQ(scene.events.Raycast(scene.ScreenPoint({65, 0})), icon);
    EXPECT_EQ(scene.events.Raycast(scene.ScreenPoint({0, -49})), icon);
    EXPECT_EQ(scene.events.Raycast(scene.ScreenPoint({67, 0})), under);
    EXPECT_EQ(scene.events.Raycast(scene.ScreenPoint({0, 51})), under);
    icon->GetComponent<Image>()->touchSize = {10, 10};  // never smaller than the rect
    EXPECT_EQ(scene.events.Raycast(scene.ScreenPoint({19, 19})), icon);
}

// The element that took the press keeps the pointer for the release, even when it moved elsewhere or
// another element covers the pointer by then.
TEST(EventSystem, PressTakerKeepsThePointer) {
    UiScene scene;
    Journal journal;
    GameObject* a = scene.AddBox("A", A, {200, 200});
    auto* ra = a->AddComponent<EventRecorder>();
    ra->journal = &journal;
    ra->name = "A";
    scene.Down(A);
    a->GetTransform().anchoredPosition = {0, 400};  // A goes away while pressed
    scene.Up(A);
    EXPECT_EQ(journal, (Journal{"A:enter", "A:down", "A:up", "A:exit"}));
}

// A destroyed press taker gets nothing more, and the release does not crash.
TEST(EventSystem, DestroyedPressTakerIsForgotten) {
    UiScene scene;
    Journal journal;
    GameObject* a = scene.AddBox("A", A, {200, 200});
    auto* ra = a->AddComponent<DragRecorder>();
    ra->journal = &journal;
    ra->name = "A";
    scene.Down(A);
    scene.world.Destroy(a);
    scene.world.Tick();
    scene.Move({0, 0});
    scene.Up({0, 0});
    EXPECT_EQ(journal, (Journal{"A:enter", "A:down"}));
}

// A pointer held still keeps pointing at whatever moves under it: a character that rises under a
// finger dragging an icon is entered, so the release there is a drop on it.
TEST(EventSystem, APointerAtRestEntersAndLeavesWhatMovesUnderIt) {
    for (bool dragging : {false, true}) {
        SCOPED_TRACE(dragging ? "dragging an icon" : "the mouse at rest");
        UiScene scene;
        Journal journal;
        GameObject* icon = scene.AddBox("A", A, {200, 200});
        auto* ra = icon->AddComponent<DragRecorder>();
        ra->followPointer = ra->hideFromRaycastWhileDragged = true;
        GameObject* guy = scene.AddBox("B", {300, -700}, {200, 200});  // below the screen
        auto* rb = guy->AddComponent<EventRecorder>();
        rb->journal = &journal;
        rb->name = "B";
        if (dragging)
            scene.Down(A);
        scene.Move(B);
        ASSERT_TRUE(journal.empty());
        guy->GetTransform().anchoredPosition = B;  // it rises under the pointer
        scene.world.Tick();
        EXPECT_EQ(journal, (Journal{"B:enter"}));
        guy->GetTransform().anchoredPosition = {300, -700};
        scene.world.Tick();
        EXPECT_EQ(journal, (Journal{"B:enter", "B:exit"}));
    }
}

// The positions handlers see are in bottom-left, y-up screen pixels.
TEST(EventSystem, EventPositionsAreBottomLeftYUp) {
    UiScene scene(1280, 720);
    GameObject* a = scene.AddBox("A", {0, 0}, {1920, 1080});
    a->AddComponent<DragRecorder>();
    scene.events.PointerDown({100, 600});  // top-left pixels
    scene.world.Tick();
    scene.events.PointerMove({100, 500});  // up the screen by 100 pixels
    scene.world.Tick();
    const PointerEventData* d = scene.events.GetPointerData(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pressPosition, (Vector2{100, 120}));
    EXPECT_EQ(d->position, (Vector2{100, 220}));
    EXPECT_EQ(d->delta, (Vector2{0, 100}));
    EXPECT_TRUE(d->dragging);
    EXPECT_EQ(Input::MousePosition(), (Vector3{100, 220, 0}));
}

// Where there is no touch screen, the held mouse is the first touch, with its phases tick by tick.
TEST(EventSystem, MouseActsAsTheFirstTouch) {
    ASSERT_EQ(SDL_GetNumTouchDevices(), 0);
    UiScene scene(1280, 720);
    EXPECT_EQ(Input::TouchCount(), 0);

    scene.events.PointerDown({100, 100});
    scene.world.Tick();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::BEGAN);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{100, 620}));
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_TRUE(Input::GetMouseButton(0));

    scene.world.Tick();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::STATIONARY);

    scene.events.PointerMove({130, 90});
    scene.world.Tick();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::MOVED);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{30, 10}));

    scene.events.PointerUp({140, 90});
    scene.world.Tick();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::ENDED);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{140, 630}));
    EXPECT_FALSE(Input::GetMouseButton(0));

    scene.world.Tick();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::CANCELED);
}

// A tap queued as a press and a release before one tick is seen as BEGAN in one tick and ENDED in the
// next, so a component that polls the first touch in Update sees both.
TEST(EventSystem, PressAndReleaseInOneTickAreSpreadOverTwo) {
    UiScene scene(1280, 720);
    Journal journal;
    auto* r = scene.AddBox("All", {0, 0}, {1920, 1080})->AddComponent<EventRecorder>();
    r->journal = &journal;
    r->name = "All";
    scene.events.PointerDown({10, 10});
    scene.events.PointerUp({10, 10});
    scene.world.Tick();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::BEGAN);
    EXPECT_EQ(scene.events.PendingCount(), 1u);
    scene.world.Tick();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::ENDED);
    EXPECT_EQ(journal, (Journal{"All:enter", "All:down", "All:up", "All:click"}));
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// SDL's touch events are fingers: numbered from 0 in the order they touch; only the first one is the
// mouse position; mouse events that SDL makes up from them are ignored; a lifted finger exits.
TEST(EventSystem, SdlFingersAreTouches) {
    UiScene scene(1000, 500);
    Journal journal;
    auto* r = scene.AddBox("All", {0, 0}, {1920, 1080})->AddComponent<EventRecorder>();
    r->journal = &journal;
    r->name = "All";

    scene.events.FeedSdlEvent(Finger(SDL_FINGERDOWN, 77, 0.1f, 0.2f));
    SDL_Event synthetic{};
    synthetic.type = SDL_MOUSEBUTTONDOWN;
    synthetic.button.which = SDL_TOUCH_MOUSEID;
    synthetic.button.button = SDL_BUTTON_LEFT;
    scene.events.FeedSdlEvent(synthetic);
    EXPECT_EQ(scene.events.PendingCount(), 1u);
    scene.world.Tick();
    scene.events.FeedSdlEvent(Finger(SDL_FINGERDOWN, 12, 0.5f, 0.5f));
    scene.world.Tick();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{100, 400}));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::BEGAN);
    EXPECT_EQ(Input::MousePosition(), (Vector3{100, 400, 0}));

    scene.events.FeedSdlEvent(Finger(SDL_FINGERMOTION, 12, 0.6f, 0.5f));
    scene.events.FeedSdlEvent(Finger(SDL_FINGERUP, 77, 0.1f, 0.2f));
    scene.world.Tick();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::ENDED);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::MOVED);
    EXPECT_EQ(Input::GetTouch(1).position, (Vector2{600, 250}));
    EXPECT_EQ(Input::MousePosition(), (Vector3{100, 400, 0}));
    scene.world.Tick();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);

    // The first finger's number is free again.
    scene.events.FeedSdlEvent(Finger(SDL_FINGERDOWN, 99, 0.2f, 0.2f));
    scene.world.Tick();
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);

    // Two presses, one release (the finger that lifted left the element), and one click.
    int downs = 0, ups = 0, clicks = 0, exits = 0;
    for (const std::string& s : journal) {
        downs += s == "All:down";
        ups += s == "All:up";
        clicks += s == "All:click";
        exits += s == "All:exit";
    }
    EXPECT_EQ(downs, 3);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(exits, 1);
}

}  // namespace
}  // namespace platform::uitest
