#pragma once
// PopUpPanel: a panel opened over another screen (the settings over the menu, the credits and the
// calibration over the settings). The back action (Escape) closes the one on top, as its close button
// does, before it reaches the game; opened from the keyboard, the focus goes into the panel, and back to
// what had it when the panel closes.
#include "platform/core/Ref.h"
#include "ui/GenericPanel.h"

namespace quibblo {

class PopUpPanel : public GenericPanel {
public:
    PLATFORM_COMPONENT(PopUpPanel)

    void Show(Action onCompleted = {}) override;
    void Hide(Action onCompleted = {}) override;

protected:
    void OnDestroy() override;
    /// Where the keyboard starts when the panel opens: its first control, unless a panel says otherwise.
    virtual platform::GameObject* FirstFocus() { return nullptr; }

private:
    platform::Ref<platform::GameObject> focusBefore;
};

}  // namespace quibblo
