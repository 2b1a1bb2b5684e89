// Panels: content switched as a whole, the order of the callbacks, and the close button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "ui/GenericPanel.h"

using namespace platform;

namespace quibblo {
namespace {

// The editor fields are protected: the scene sets them. A test sets them the same way, before the panel
// is created (its object starts inactive).
class PanelUnderTest : public GenericPanel {
public:
    using GenericPanel::closeButton;
    using GenericPanel::content;
};

// Builds a panel with a content object and a close button, and writes every callback into one
// list. Each entry holds the name and whether the panel counted as shown at that moment, so a
// single comparison checks both the order and the state.
class GenericPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* object = world.CreateGameObject("Panel");
        // Inactive while it is put together, so that the panel wakes up only when its content and
        // close button are set.
        object->SetActive(false);
        panel = object->AddComponent<PanelUnderTest>();
        contentObject = world.CreateGameObject("Content", object);
        close = world.CreateGameObject("CloseButton", contentObject)->AddComponent<Button>();
        panel->content = contentObject;
        panel->closeButton = close;
        object->SetActive(true);
        // State() is read when the event fires, not here, so "shown on" means the panel was
        // already shown by then.
        panel->onPanelShown.Add(this, [this] { calls.push_back("shown " + State()); });
        panel->onPanelHidden.Add(this, [this] { calls.push_back("hidden " + State()); });
    }
    std::string State() const { return panel->isShown() ? "on" : "off"; }
    // The name is captured by value, because the action runs after this function has returned.
    Action Record(std::string name) {
        return [this, name] { calls.push_back(name + " " + State()); };
    }

    World world;
    PanelUnderTest* panel = nullptr;
    GameObject* contentObject = nullptr;
    Button* close = nullptr;
    std::vector<std::string> calls;
};

TEST_F(GenericPanelTest, StartsHiddenWhateverTheSceneSaved) {
    // SetUp never switches the content off, so it is the panel that must have done it on waking
    // up.
    EXPECT_FALSE(contentObject->ActiveSelf());
    EXPECT_FALSE(panel->isShown());
}

TEST_F(GenericPanelTest, ShowCallsOnCompletedBeforeOnPanelShownAndRepeatsOnAShownPanel) {
    panel->Show(Record("completed"));
    EXPECT_TRUE(contentObject->ActiveSelf());
    panel->Show(Record("again"));
    // The second Show finds the panel already shown, yet it runs its callback and the event again,
    // in the same order.
    EXPECT_EQ(calls, (std::vector<std::string>{"completed on", "shown on", "again on", "shown on"}));
}

TEST_F(GenericPanelTest, HideRunsOnCompletedWhileShownAndOnPanelHiddenAfter) {
    panel->Show();
    // Drops the "shown on" entry of the Show above, so that only the hiding is compared.
    calls.clear();
    panel->Hide(Record("completed"));
    EXPECT_FALSE(contentObject->ActiveSelf());
    // The callback still sees the panel as shown and the event sees it hidden, so the state
    // changes between the two.
    EXPECT_EQ(calls, (std::vector<std::string>{"completed on", "hidden off"}));
}

TEST_F(GenericPanelTest, HideOnAHiddenPanelDoesNothingAndNeverCallsBack) {
    panel->Hide(Record("completed"));
    // Covers both: neither the callback passed in nor the onPanelHidden event may run.
    EXPECT_TRUE(calls.empty());
}

TEST_F(GenericPanelTest, TheCloseButtonHidesThroughTheDerivedHide) {
    // Counts the calls that reach the override. If the button called the base class's Hide
    // directly, the panel would still close but hides would stay 0.
    struct CountingPanel : PanelUnderTest {
        int hides = 0;
        void Hide(Action onCompleted) override {
            ++hides;
            PanelUnderTest::Hide(std::move(onCompleted));
        }
    };
    GameObject* object = world.CreateGameObject("Counting");
    object->SetActive(false);
    auto* counting = object->AddComponent<CountingPanel>();
    GameObject* inner = world.CreateGameObject("Content", object);
    auto* button = world.CreateGameObject("CloseButton", inner)->AddComponent<Button>();
    counting->content = inner;
    counting->closeButton = button;
    object->SetActive(true);
    // Shown first, because a panel that starts hidden would pass the last check without the button
    // doing anything.
    counting->Show();
    button->onClick.Invoke();
    EXPECT_EQ(counting->hides, 1);
    EXPECT_FALSE(counting->isShown());
}

}  // namespace
}  // namespace quibblo
