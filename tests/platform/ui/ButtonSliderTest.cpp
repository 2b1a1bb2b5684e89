// Buttons (click, interactable, tint by state) and sliders (drag the handle, press the track, whole
// numbers, the value shown large while held), driven through the event system as a player would.
#include <gtest/gtest.h>

#include <vector>

#include "UiTestScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace platform::uitest {
namespace {

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The button spans x -150 to 150, so the tests use x = 400 as a point off it.
        GameObject* g = scene.AddBox("Button", {0, 0}, {300, 100});
        image = g->GetComponent<Image>();
        // Not white, so that a tint written over the image's own colour would be noticed.
        image->color = Color{0.5f, 1, 1, 1};
        button = g->AddComponent<Button>();
        // Without a fade a new state's tint is there at once, and the tests can compare exact
        // colours.
        button->fadeDuration = 0;
        button->normalColor = Color{1, 1, 1, 1};
        button->highlightedColor = Color{0.9f, 0.9f, 0.9f, 1};
        button->pressedColor = Color{0.5f, 0.5f, 0.5f, 1};
        button->disabledColor = Color{0.3f, 0.3f, 0.3f, 0.5f};
        button->onClick.Add(this, [this] { ++clicks; });
        scene.world.Tick();
    }

    UiScene scene;
    Image* image = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(ButtonTest, ClickRaisesOnClickOnlyForAPressAndReleaseOnIt) {
    scene.Down({0, 0});
    EXPECT_EQ(clicks, 0);
    scene.Up({10, 0});
    EXPECT_EQ(clicks, 1);

    scene.Down({0, 0});
    scene.Up({400, 0});  // released elsewhere
    EXPECT_EQ(clicks, 1);

    scene.Down({400, 0});  // pressed elsewhere
    scene.Up({0, 0});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, NotInteractableIgnoresClicks) {
    button->interactable = false;
    scene.Down({0, 0});
    // Press and release are both on the button, so only the interactable flag can stop the click.
    scene.Up({0, 0});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button->CurrentState(), Button::State::DISABLED);
}

// The state's colour tints the target graphic without touching the colour the game gave it.
TEST_F(ButtonTest, TintFollowsHoverPressAndDisabled) {
    EXPECT_EQ(image->tint, button->normalColor);
    scene.Move({0, 0});
    EXPECT_EQ(button->CurrentState(), Button::State::HIGHLIGHTED);
    EXPECT_EQ(image->tint, button->highlightedColor);
    scene.Down({0, 0});
    EXPECT_EQ(image->tint, button->pressedColor);
    scene.Move({400, 0});  // held, but the pointer left it
    EXPECT_EQ(button->CurrentState(), Button::State::NORMAL);
    // Coming back while still held shows the pressed tint again without a new press. The release
    // then gives the highlighted one, because the pointer is still over the button.
    scene.Move({0, 0});
    EXPECT_EQ(image->tint, button->pressedColor);
    scene.Up({0, 0});
    EXPECT_EQ(image->tint, button->highlightedColor);
    button->interactable = false;
    // The flag is a plain field, so a tick passes before the tint is read.
    scene.world.Tick();
    EXPECT_EQ(image->tint, button->disabledColor);
    EXPECT_EQ(image->color, (Color{0.5f, 1, 1, 1}));
    // The drawn colour is the product of the two: (0.5, 1, 1, 1) times (0.3, 0.3, 0.3, 0.5) is
    // (0.15, 0.3, 0.3, 0.5).
    EXPECT_EQ(image->DrawnColor(), (image->color * button->disabledColor));
}

TEST_F(ButtonTest, TintFadesOverTheFadeDuration) {
    button->fadeDuration = 0.1f;
    scene.Down({0, 0});  // normal -> pressed, starting now
    float before = image->tint.r;
    for (int i = 0; i < 12; ++i)
        scene.world.Tick();  // 0.05 s at 240 ticks a second
    float midway = image->tint.r;
    // The fade lasts 0.1 s, or 24 ticks, so after 12 the red must lie strictly between 1 and 0.5.
    // The exact midway value is left open.
    EXPECT_LT(midway, before);
    EXPECT_GT(midway, button->pressedColor.r);
    // Now 32 ticks in all, past the 24 of the fade, so the tint must have arrived exactly.
    for (int i = 0; i < 20; ++i)
        scene.world.Tick();
    EXPECT_FLOAT_EQ(image->tint.r, button->pressedColor.r);
}

// A slider 1000 units wide at the canvas centre: its track (the handle's slide area) spans x -500..500.
class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* g = scene.AddBox("Slider", {0, 0}, {1000, 40});
        GameObject* fillArea = scene.world.CreateGameObject("Fill Area", g);
        Stretch(*fillArea);
        // The last argument keeps the fill from being a raycast target, so it does not take
        // presses meant for the slider.
        fill = scene.AddBox("Fill", {0, 0}, {0, 0}, fillArea, false);
        Stretch(*fill);
        GameObject* slideArea = scene.world.CreateGameObject("Handle Slide Area", g);
        Stretch(*slideArea);
        handle = scene.AddBox("Handle", {0, 0}, {40, 60}, slideArea);
        handle->GetTransform().anchorMin = {0, 0};
        // Both x anchors are equal, so the width is sizeDelta.x = 40. The y anchors span the
        // 40-unit slide area, so the height is 40 + 20 = 60.
        handle->GetTransform().anchorMax = {0, 1};
        handle->GetTransform().sizeDelta = {40, 20};
        slider = g->AddComponent<Slider>();
        slider->fillRect = fill;
        slider->handleRect = handle;
        // Set without a notice and before the listener is added, so values starts empty and holds
        // only what a test causes.
        slider->SetValueWithoutNotify(0.25f);
        slider->onValueChanged.Add(this, [this](float v) { values.push_back(v); });
        scene.world.Tick();
    }

    // Makes the object as large as its parent, whatever size it was created with: anchors at
    // opposite corners and no extra size. The position is left alone, so callers place the object
    // at (0, 0).
    static void Stretch(GameObject& g) {
        RectTransform& t = g.GetTransform();
        t.anchorMin = {0, 0};
        t.anchorMax = {1, 1};
        t.sizeDelta = {0, 0};
    }
    float HandleX() const { return handle->GetTransform().GetWorldPosition().x; }

    UiScene scene;
    Slider* slider = nullptr;
    GameObject* fill = nullptr;
    GameObject* handle = nullptr;
    std::vector<float> values;
};

TEST_F(SliderTest, FillAndHandleShowTheValue) {
    // A value v puts the handle at -500 + 1000 * v, here -250.
    EXPECT_NEAR(HandleX(), -250, 1e-3f);
    EXPECT_FLOAT_EQ(fill->GetTransform().anchorMax.x, 0.25f);
    Vector2 corners[4];
    fill->GetTransform().GetWorldCorners(corners);
    // Corners 0 and 2 are opposite ones, so their x values are the fill's left and right edges.
    EXPECT_NEAR(corners[0].x, -500, 1e-3f);
    EXPECT_NEAR(corners[2].x, -250, 1e-3f);
}

TEST_F(SliderTest, PressOnTheTrackJumpsThere) {
    // (250 + 500) / 1000 = 0.75. The release at the same place must not announce the value again.
    scene.Down({250, 0});
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.75f);
    EXPECT_NEAR(HandleX(), 250, 1e-3f);
    scene.Up({250, 0});
    EXPECT_EQ(values, (std::vector<float>{0.75f}));
}

// Grabbing the handle off its centre does not make it jump; dragging moves it by the pointer's
// movement, clamped to the track's ends.
TEST_F(SliderTest, DraggingTheHandleKeepsTheGrabPoint) {
    scene.Down({-240, 0});  // 10 units right of the handle's centre
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);
    EXPECT_TRUE(values.empty());
    // The pointer moves 100 units and the 10-unit grab offset is kept, so the handle's centre goes
    // to -150 and the value to 350 / 1000 = 0.35.
    scene.Move({-140, 0});
    EXPECT_NEAR(slider->GetValue(), 0.35f, 1e-4f);
    EXPECT_NEAR(HandleX(), -150, 1e-2f);
    scene.Move({2000, 0});
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    scene.Up({2000, 0});
    // One notice for 0.35 and one for 1; neither the grab nor the release adds any.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_FLOAT_EQ(values.back(), 1.0f);
}

TEST_F(SliderTest, WholeNumbersRoundTheValue) {
    slider->minValue = 0;
    slider->maxValue = 4;
    slider->wholeNumbers = true;
    slider->SetValue(1.4f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    // The handle stands at -250 for 1 of 4, so this press lands on the track. No grab offset
    // applies afterwards: the moves below are worked out from the pointer's own position.
    scene.Down({80, 0});  // 0.58 of the way: 2.32
    EXPECT_FLOAT_EQ(slider->GetValue(), 2.0f);
    scene.Move({120, 0});  // 2.48: still 2, no new notice
    scene.Move({140, 0});  // 2.56: 3
    scene.Up({140, 0});
    EXPECT_EQ(values, (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_NEAR(HandleX(), 250, 1e-3f);  // 3 of 4
}

TEST_F(SliderTest, ValueIsClampedAndUnchangedValuesAreNotAnnounced) {
    slider->SetValue(-3);
    slider->SetValue(0);
    slider->SetValue(7);
    // Clamping comes before the comparison with the old value: -3 becomes 0 and is announced, 0 is
    // then no change, and 7 becomes 1.
    EXPECT_EQ(values, (std::vector<float>{0.0f, 1.0f}));
    slider->interactable = false;
    // This press would have given 0.25 had the slider been interactable.
    scene.Down({-250, 0});
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
}

// A finger hides the handle: while it holds the slider the bubble shows the value under it, whole
// years on an age slider, and goes when the finger lifts or the slider goes away under it.
TEST_F(SliderTest, WhileHeldTheBubbleShowsTheValueUnderThePointer) {
    GameObject* bubble = scene.world.CreateGameObject("Bubble", handle);
    Text* label = scene.world.CreateGameObject("Label", bubble)->AddComponent<Text>();
    slider->valueBubble = bubble;
    slider->valueBubbleText = label;
    slider->minValue = 4;
    slider->maxValue = 100;
    slider->wholeNumbers = true;
    slider->SetValue(28);  // a quarter of the way: the handle at -250
    scene.world.Tick();
    EXPECT_FALSE(bubble->ActiveSelf());
    scene.Down({-250, 0});
    EXPECT_TRUE(bubble->ActiveSelf());
    EXPECT_EQ(label->GetText(), "28");
    scene.Move({-245, 0});  // 0.5 of a year on: still 28
    EXPECT_EQ(label->GetText(), "28");
    scene.Move({-146, 0});  // 10.4 units a year: 28 + 10
    EXPECT_EQ(label->GetText(), "38");
    scene.Up({-146, 0});
    EXPECT_FALSE(bubble->ActiveSelf());
    EXPECT_FLOAT_EQ(slider->GetValue(), 38);

    scene.Down({-146, 0});
    slider->GetGameObject().SetActive(false);
    EXPECT_FALSE(bubble->ActiveSelf()) << "a slider hidden under the finger lets go of it";
    slider->GetGameObject().SetActive(true);
    EXPECT_FALSE(bubble->ActiveSelf());
    // Stepped a whole unit a key, the value is shown rounded down, as the age gate's label shows it; a
    // slider of fractions shows a percentage of its range.
    slider->wholeNumbers = false;
    slider->keyStep = 1;
    slider->SetValue(12.7f);
    EXPECT_EQ(slider->BubbleLabel(), "12");
    slider->keyStep = 0;
    slider->minValue = 0;
    slider->maxValue = 2;
    slider->SetValue(0.5f);
    EXPECT_EQ(slider->BubbleLabel(), "25%");
}

}  // namespace
}  // namespace platform::uitest
