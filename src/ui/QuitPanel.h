#pragma once
// QuitPanel: "Leave Quibblo?", asked when the back action (Escape, a phone's back button) reaches the
// main menu, so that a key pressed once too often does not end the game. Stay, focused when it opens,
// closes it, and so do Escape again and its backdrop's close button; Leave quits.
#include "platform/core/Ref.h"
#include "ui/PopUpPanel.h"

namespace quibblo {

class QuitPanel : public PopUpPanel {
public:
    PLATFORM_COMPONENT(QuitPanel)

    /// Opens the question with Stay focused, whether the keyboard or the pointer asked.
    void Show(Action onCompleted = {}) override;

    void Reflect(platform::Reflector& r) override;

protected:
    void Start() override;
    platform::GameObject* FirstFocus() override;

    platform::Ref<platform::Button> stayButton;
    platform::Ref<platform::Button> leaveButton;

private:
    void HandleLeave();
};

}  // namespace quibblo
