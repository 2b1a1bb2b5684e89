/*
 * Ties two things to the time the panel is open: a back taker held by the application and the
 * focus to restore. Show sets both up, Hide undoes both, and OnDestroy gives up the taker of a
 * panel destroyed while open.
 */
#include "ui/PopUpPanel.h"

#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/FocusNavigator.h"

namespace quibblo {

void PopUpPanel::Show(Action onCompleted) {
    GenericPanel::Show(std::move(onCompleted));
    if (auto* app = GetWorld().GetService<platform::Application>())
        app->AddBackTaker(this, [this] {
            if (!isShown())
                return false;
            HandleCloseButton();
            return true;
        });
    platform::FocusNavigator* focus = platform::FocusNavigator::Of(GetWorld());
    if (!focus || !focus->RingShown())
        return;
    // Read before the focus moves, or Hide would hand it back to a control inside the panel.
    focusBefore = focus->Focused();
    if (platform::GameObject* first = FirstFocus())
        focus->Focus(first);
    else
        focus->FocusFirstIn(*content);
}

void PopUpPanel::Hide(Action onCompleted) {
    // A repeated Hide stops here and leaves the focus where it is.
    if (!isShown())
        return;
    GenericPanel::Hide(std::move(onCompleted));
    if (auto* app = GetWorld().GetService<platform::Application>())
        app->RemoveBackTaker(this);
    platform::FocusNavigator* focus = platform::FocusNavigator::Of(GetWorld());
    if (focus && focus->RingShown() && focusBefore)
        focus->Focus(focusBefore.Get());
    focusBefore = nullptr;
}

void PopUpPanel::OnDestroy() {
    if (auto* app = GetWorld().GetService<platform::Application>())
        app->RemoveBackTaker(this);
}

}  // namespace quibblo
