// Keyboard play over the UI: the focus steps through what the pointer could reach in reading order and
// moves by the arrows to the nearest control, Return submits it, a cover or a backdrop hides what it
// covers, sliders take their arrows, the ring sits over the focused control and a pointer press hides it.
// Also the two widgets the keyboard uses: Toggle and CanvasGroup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace platform::uitest {
namespace {

// Drives a FocusNavigator with simulated keys and pointer presses over a fixed layout of five
// buttons, and checks which control holds the focus and what gets clicked. SetUp builds the scene;
// a test then moves the focus with Press or TabThrough and reads it back by name through Focused,
// while the buttons' handlers append their names to clicks. Boxes added, covered or hidden
// mid-test need a world tick before the next key. The last two tests leave the fixture aside and
// check Toggle and CanvasGroup in scenes of their own.
class FocusNavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* focus = scene.world.CreateGameObject("Focus");
        focus->AddComponent<Canvas>()->sortingOrder = 50;
        ringObject = scene.world.CreateGameObject("Ring", focus);
        navigator = focus->AddComponent<FocusNavigator>();
        navigator->ring = ringObject;
        // The padding goes on every side, so a 200x100 button gets a 220x120 ring.
        navigator->ringPadding = 10;
        // Two rows of buttons, the lower one a little out of line, as a menu's are.
        for (auto [name, x, y] : {std::tuple{"A", -400.0f, 200.0f},
                                  {"B", -20.0f, 210.0f},
                                  {"C", 400.0f, 190.0f},
                                  {"D", -200.0f, -200.0f},
                                  {"E", 200.0f, -200.0f}})
            AddButton(name, {x, y});
        scene.world.Tick();
    }

    // The handler keeps its own copy of the name, since it runs long after the parameter is gone.
    Button* AddButton(const std::string& name, Vector2 at) {
        Button* b = scene.AddBox(name, at, {200, 100})->AddComponent<Button>();
        b->onClick.Add(this, [this, name] { clicks.push_back(name); });
        return b;
    }
    std::string Focused() const { return navigator->Focused() ? navigator->Focused()->GetName() : "none"; }
    // The tick after the release lets the world see the key come up, so that pressing the same key
    // again, as TabThrough does, counts as a new press and not as a held key.
    void Press(KeyCode key) {
        keys.Press(key);
        scene.world.Tick();
        keys.Release(key);
        scene.world.Tick();
    }
    // Records the focus after each step, so the starting control is not in the result. Steps go on
    // from wherever the focus stands, and Shift stays down across the whole loop when going back.
    std::vector<std::string> TabThrough(int steps, bool back = false) {
        std::vector<std::string> seen;
        if (back)
            keys.Press(KeyCode::SHIFT);
        for (int i = 0; i < steps; ++i) {
            Press(KeyCode::TAB);
            seen.push_back(Focused());
        }
        if (back)
            keys.Release(KeyCode::SHIFT);
        scene.world.Tick();
        return seen;
    }

    // Must stay above keys, which is built from this scene's world: members are constructed in the
    // order declared and destroyed in reverse.
    UiScene scene;
    Keyboard keys{scene.world};
    GameObject* ringObject = nullptr;
    FocusNavigator* navigator = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(FocusNavigatorTest, TabGoesInReadingOrderAndShiftTabBack) {
    // A, B and C stand at heights 200, 210 and 190 yet count as one row; sorting strictly by
    // height would put B first. The sixth step wraps round to A.
    EXPECT_EQ(TabThrough(6), (std::vector<std::string>{"A", "B", "C", "D", "E", "A"}));
    EXPECT_EQ(TabThrough(2, true), (std::vector<std::string>{"E", "D"}));
}

TEST_F(FocusNavigatorTest, ArrowsGoToTheNearestControlThatWay) {
    struct Case {
        const char* from;
        KeyCode key;
        const char* to;
    };
    // Nearest is not the plain distance between centres. From D, A is 200 across and 400 up (about
    // 447.2) and B is 180 across and 410 up (about 447.8), yet B is expected. Unlike Tab, an arrow
    // at the edge does not wrap: C stays C.
    const Case cases[] = {
        {"A", KeyCode::RIGHT, "B"}, {"B", KeyCode::RIGHT, "C"}, {"C", KeyCode::RIGHT, "C"},  // the edge
        {"B", KeyCode::DOWN, "D"},  {"C", KeyCode::DOWN, "E"},  {"D", KeyCode::UP, "B"},
        {"E", KeyCode::LEFT, "D"},  {"D", KeyCode::RIGHT, "E"},
    };
    for (const Case& c : cases) {
        navigator->Focus(scene.world.FindActiveByName(c.from));
        Press(c.key);
        EXPECT_EQ(Focused(), c.to) << "from " << c.from;
    }
}

TEST_F(FocusNavigatorTest, ReturnClicksTheFocusedButtonAndTellsTheGame) {
    std::vector<std::string> submitted;
    navigator->onSubmit.Add(this, [&](GameObject& g) { submitted.push_back(g.GetName()); });
    Press(KeyCode::RETURN);  // nothing focused: nothing happens
    EXPECT_TRUE(clicks.empty());
    // From no focus the first Tab takes A and the second B, so one Return must reach both B's own
    // onClick and the navigator's onSubmit, once each.
    TabThrough(2);
    Press(KeyCode::RETURN);
    EXPECT_EQ(clicks, (std::vector<std::string>{"B"}));
    EXPECT_EQ(submitted, (std::vector<std::string>{"B"}));
}

// What the pointer cannot reach, the keyboard cannot either: a backdrop over the lower row.
TEST_F(FocusNavigatorTest, ACoverHidesWhatItCoversAndAFocusedControlCoveredLaterIsNotSubmitted) {
    navigator->Focus(scene.world.FindActiveByName("D"));
    // Spans -500 to 500 across and -350 to -50 in height: all of D and E, and nothing of the upper
    // row, whose lowest edge is C's at 140.
    GameObject* cover = scene.AddBox("Cover", {0, -200}, {1000, 300});
    scene.world.Tick();
    Press(KeyCode::RETURN);
    EXPECT_TRUE(clicks.empty()) << "D is under the cover now";
    // The refused Return also drops the focus, which is why the Tabs below start again from A.
    EXPECT_EQ(Focused(), "none");
    EXPECT_EQ(TabThrough(4), (std::vector<std::string>{"A", "B", "C", "A"}));
    cover->SetActive(false);
    scene.world.Tick();
    EXPECT_EQ(TabThrough(2), (std::vector<std::string>{"B", "C"}));
}

TEST_F(FocusNavigatorTest, AFilterDecidesWhatTakesTheFocusInsteadOfTheHandlers) {
    scene.AddBox("Plain", {0, 0}, {100, 100});  // no handler: never focused by default
    scene.world.Tick();
    EXPECT_EQ(TabThrough(6), (std::vector<std::string>{"A", "B", "C", "D", "E", "A"}));
    navigator->SetFilter([](GameObject& g) { return g.GetName() == "Plain" || g.GetName() == "E"; });
    EXPECT_EQ(TabThrough(3), (std::vector<std::string>{"Plain", "E", "Plain"}));
    navigator->SetFilter({});
    // Plain may no longer take the focus: Tab goes on from its place, between the rows.
    EXPECT_EQ(TabThrough(1), (std::vector<std::string>{"D"}));
}

// Groups keep their members together at the group's place: the group's own object first, the others in
// reading order; a group inside a group is one place of it.
TEST_F(FocusNavigatorTest, AGroupTakesItsPlaceWithItsMembersTogether) {
    GameObject* inner = scene.AddBox("Inner", {300, -450}, {400, 100});
    AddButton("F", {200, -450});
    AddButton("G", {400, -450});
    AddButton("H", {-300, -450});
    scene.world.Tick();
    // E's badge-like member F sits far below it; G and H form a group at Inner's place, inside E's group.
    navigator->SetGrouping([&](GameObject& g) -> GameObject* {
        if (g.GetName() == "F" || g.GetName() == "Inner")
            return scene.world.FindActiveByName("E");
        if (g.GetName() == "G" || g.GetName() == "H")
            return inner;
        return nullptr;
    });
    EXPECT_EQ(TabThrough(9), (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "H", "G", "A"}))
        << "E first, then its members in reading order: F, then Inner's place (H then G, left to right)";
    navigator->SetGrouping({});
    EXPECT_EQ(TabThrough(8), (std::vector<std::string>{"B", "C", "D", "E", "H", "F", "G", "A"}));
}

TEST_F(FocusNavigatorTest, AButtonThatIsNotNavigableIsPassedOver) {
    scene.world.FindActiveByName("B")->GetComponent<Button>()->navigable = false;
    EXPECT_EQ(TabThrough(5), (std::vector<std::string>{"A", "C", "D", "E", "A"}));
}

TEST_F(FocusNavigatorTest, AFocusedSliderTakesTheArrowsAlongItAndLeavesTheOthers) {
    GameObject* g = scene.AddBox("Slider", {0, -450}, {400, 40});
    Slider* slider = g->AddComponent<Slider>();
    // Starting at the middle keeps the steps of 0.05 away from both ends: one right gives 0.55,
    // two lefts then give 0.45.
    slider->SetValue(0.5f);
    scene.world.Tick();
    navigator->Focus(g);
    Press(KeyCode::RIGHT);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.55f);
    Press(KeyCode::LEFT);
    Press(KeyCode::LEFT);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.45f);
    EXPECT_EQ(Focused(), "Slider");
    Press(KeyCode::UP);
    // D and E are equally far from the slider, 200 to either side and 250 up, so this also pins
    // down that the tie goes to D.
    EXPECT_EQ(Focused(), "D") << "up is not along the slider: the focus moves";
}

// The keys on a focused slider, as an age chooser from 4 to 100 needs them: one year an arrow, ten a
// page, the ends with Home and End; a slider of fractions pages by ten of its key steps.
TEST_F(FocusNavigatorTest, AFocusedSlidersKeysStepPageAndReachTheEnds) {
    struct Case {
        bool whole;
        float from;
        KeyCode key;
        float to;
    };
    const Case cases[] = {
        {true, 4, KeyCode::RIGHT, 5},         {true, 12, KeyCode::RIGHT, 13},
        {true, 13, KeyCode::LEFT, 12},        {true, 4, KeyCode::LEFT, 4},
        {true, 100, KeyCode::RIGHT, 100},     {true, 9, KeyCode::PAGE_UP, 19},
        {true, 19, KeyCode::PAGE_DOWN, 9},    {true, 95, KeyCode::PAGE_UP, 100},
        {true, 8, KeyCode::PAGE_DOWN, 4},     {true, 37, KeyCode::HOME, 4},
        {true, 37, KeyCode::END, 100},        {false, 0.5f, KeyCode::PAGE_UP, 1},
        {false, 0.5f, KeyCode::PAGE_DOWN, 0}, {false, 0.3f, KeyCode::END, 1},
    };
    GameObject* g = scene.AddBox("Slider", {0, -450}, {400, 40});
    Slider* slider = g->AddComponent<Slider>();
    scene.world.Tick();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " key " << static_cast<int>(c.key));
        slider->wholeNumbers = c.whole;
        slider->minValue = c.whole ? 4 : 0;
        slider->maxValue = c.whole ? 100 : 1;
        slider->SetValue(c.from);
        navigator->Focus(g);
        Press(c.key);
        EXPECT_FLOAT_EQ(slider->GetValue(), c.to);
        EXPECT_EQ(Focused(), "Slider");
    }
}

TEST_F(FocusNavigatorTest, TheRingCoversTheFocusedControlUntilThePointerIsPressed) {
    EXPECT_FALSE(ringObject->ActiveSelf());
    TabThrough(3);  // C, 200x100 at (400, 190)
    ASSERT_TRUE(ringObject->ActiveSelf());
    const RectTransform& ring = ringObject->GetTransform();
    EXPECT_NEAR(ring.anchoredPosition.x, 400, 0.5);
    EXPECT_NEAR(ring.anchoredPosition.y, 190, 0.5);
    EXPECT_NEAR(ring.sizeDelta.x, 220, 0.5);
    EXPECT_NEAR(ring.sizeDelta.y, 120, 0.5);
    // This point is clear of all five buttons, so the press alone hides the ring, without any
    // control being hit.
    scene.Down({-800, -450});
    scene.Up({-800, -450});
    EXPECT_FALSE(ringObject->ActiveSelf());
    EXPECT_EQ(Focused(), "C") << "the focus stays for the next key";
    TabThrough(1);
    EXPECT_TRUE(ringObject->ActiveSelf());
}

TEST(ToggleTest, AClickOrReturnFlipsItAndItShowsItsStateByKnobColourAndWord) {
    UiScene scene;
    GameObject* g = scene.AddBox("Toggle", {0, 0}, {132, 64});
    GameObject* knob = scene.AddBox("Knob", {0, 0}, {56, 56}, g, false);
    GameObject* word = scene.world.CreateGameObject("State", g);
    Text* text = word->AddComponent<Text>();
    Toggle* toggle = g->AddComponent<Toggle>();
    toggle->track = g->GetComponent<Image>();
    toggle->knob = knob;
    toggle->stateText = text;
    std::vector<bool> changes;
    toggle->onValueChanged.Add(&changes, [&](bool on) { changes.push_back(on); });
    toggle->SetIsOnWithoutNotify(false);
    scene.world.Tick();
    EXPECT_EQ(knob->GetTransform().anchoredPosition.x, toggle->knobOffX);
    EXPECT_EQ(text->text, "Off");

    scene.Down({0, 0});
    scene.Up({0, 0});
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(knob->GetTransform().anchoredPosition.x, toggle->knobOnX);
    EXPECT_EQ(text->text, "On");
    EXPECT_TRUE(g->GetComponent<Image>()->color == toggle->onColor);
    // Called directly, as this scene has no navigator or keyboard to deliver a Return.
    toggle->OnSubmit();
    EXPECT_FALSE(toggle->IsOn());
    toggle->SetIsOnWithoutNotify(true);
    // One entry from the click and one from OnSubmit; the two SetIsOnWithoutNotify calls add none.
    EXPECT_EQ(changes, (std::vector<bool>{true, false})) << "only the player's changes are told";
}

TEST(CanvasGroupTest, ItsAlphaFadesEveryGraphicBelowItOverTheirOwnColours) {
    UiScene scene;
    GameObject* root = scene.AddBox("Root", {0, 0}, {100, 100});
    GameObject* child = scene.AddBox("Child", {0, 0}, {50, 50}, root);
    child->GetComponent<Image>()->color = Color{1, 0, 0, 0.5f};
    GameObject* other = scene.AddBox("Other", {300, 0}, {50, 50});
    CanvasGroup& group = CanvasGroup::On(*root);
    EXPECT_EQ(&CanvasGroup::On(*root), &group) << "one group per object";
    group.SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(root->GetComponent<Image>()->DrawnColor().a, 0.5f);
    // The child's own 0.5 times the group's 0.5. Other stands outside Root and keeps its full
    // alpha.
    EXPECT_FLOAT_EQ(child->GetComponent<Image>()->DrawnColor().a, 0.25f);
    EXPECT_FLOAT_EQ(child->GetComponent<Image>()->color.a, 0.5f) << "the colour itself is left alone";
    EXPECT_FLOAT_EQ(other->GetComponent<Image>()->DrawnColor().a, 1.0f);
    // Values above 1 are clamped, so 2 reads back as 1.
    group.SetAlpha(2);
    EXPECT_FLOAT_EQ(group.Alpha(), 1.0f);
}

}  // namespace
}  // namespace platform::uitest
