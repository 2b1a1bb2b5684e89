// A panel opened over another screen: Escape (the back action) closes the one on top before the game
// hears it, and with the keyboard the focus goes into the panel when it opens and back to its opener
// when it closes.
#include "ui/PopUpPanel.h"

#include <gtest/gtest.h>

#include "platform/app/Application.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"

using namespace platform;

namespace quibblo {
namespace {

// Opens `content` to the test, which wires the panel by hand where a scene would set the field.
// The tests then follow two paths: Application::Back, which the open panel takes before the game's
// handler, and the FocusNavigator, which moves the focus into the panel and returns it to the
// opener. Wire has to run before the panel object is activated.
class TestPopUp : public PopUpPanel {
public:
    void Wire(GameObject* c) { content = c; }
};

// A canvas with an opener button and a panel of two buttons, plus a focus ring on a canvas of its
// own. `gameBacks` counts the back actions that got past the panel.
class PopUpPanelTest : public ::testing::Test {
protected:
    PopUpPanelTest() {
        Screen::Set(world, 1920, 1080, 1);
        world.SetService<Application>(&app);
        app.SetBackHandler([this] { ++gameBacks; });
        GameObject* canvas = world.CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
        opener = Box("Opener", canvas, {-600, 300}, {200, 100})->AddComponent<Button>();
        GameObject* panelObject = world.CreateGameObject("Panel", canvas);
        // The object stays inactive while its content is built and wired, so the panel does not
        // wake with a null `content`.
        panelObject->SetActive(false);
        content = Box("Content", panelObject, {0, 0}, {1920, 1080});
        first = Box("First", content, {-100, 0}, {200, 100})->AddComponent<Button>();
        Box("Second", content, {200, 0}, {200, 100})->AddComponent<Button>();
        panel = panelObject->AddComponent<TestPopUp>();
        panel->Wire(content);
        panelObject->SetActive(true);
        GameObject* focus = world.CreateGameObject("Focus");
        focus->AddComponent<Canvas>()->sortingOrder = 10;
        navigator = focus->AddComponent<FocusNavigator>();
        navigator->ring = world.CreateGameObject("Ring", focus);
        // The opener shows the panel from its own click, so a key press on the focused opener
        // opens it the way a player would.
        opener->onClick.Add(this, [this] { panel->Show(); });
        world.Tick();
    }
    GameObject* Box(const char* name, GameObject* parent, Vector2 at, Vector2 size) {
        GameObject* g = world.CreateGameObject(name, parent);
        g->GetTransform().anchoredPosition = at;
        g->GetTransform().sizeDelta = size;
        g->AddComponent<Image>();
        return g;
    }
    // Press and release each get a frame, so two calls in a row are two separate key strokes.
    void Press(KeyCode key) {
        keys.Press(key);
        world.Tick();
        keys.Release(key);
        world.Tick();
    }

    // Declared before the world and so destroyed after it, because the world holds a pointer to it
    // as a service.
    Application app;
    int gameBacks = 0;
    World world;
    EventSystem events{world};
    Keyboard keys{world};
    Button* opener = nullptr;
    Button* first = nullptr;
    GameObject* content = nullptr;
    TestPopUp* panel = nullptr;
    FocusNavigator* navigator = nullptr;
};

TEST_F(PopUpPanelTest, TheKeyboardGoesIntoThePanelAndBackToItsOpenerAndEscapeClosesItFirst) {
    // The first Tab lands on the opener. The rest of the test depends on this, as Return acts on
    // the focused button and closing must return the focus there.
    Press(KeyCode::TAB);
    ASSERT_EQ(navigator->Focused(), &opener->GetGameObject());
    Press(KeyCode::RETURN);
    ASSERT_TRUE(panel->isShown());
    EXPECT_EQ(navigator->Focused(), &first->GetGameObject());
    // The first Back closes the panel and stops there, leaving the count at 0. The second finds
    // the panel closed and reaches the game.
    app.Back();
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(gameBacks, 0) << "the panel took it";
    EXPECT_EQ(navigator->Focused(), &opener->GetGameObject());
    app.Back();
    EXPECT_EQ(gameBacks, 1) << "closed, it takes no more";
}

// No key is pressed before Show, so nothing has the focus and opening must not give it to the
// panel's first button. The panel must also let go of the back action when closed by its button,
// which the final count of 1 shows.
TEST_F(PopUpPanelTest, OpenedWithThePointerItLeavesTheFocusAlone) {
    panel->Show();
    EXPECT_EQ(navigator->Focused(), nullptr);
    EXPECT_FALSE(navigator->RingShown());
    panel->HandleCloseButton();
    EXPECT_FALSE(panel->isShown());
    app.Back();
    EXPECT_EQ(gameBacks, 1);
}

}  // namespace
}  // namespace quibblo
