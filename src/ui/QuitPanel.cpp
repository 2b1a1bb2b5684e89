/*
 * Wires the two answers to the question and sees that Stay has the focus whenever it opens. Show
 * lets the base panel open first and then moves the focus, and FirstFocus names the same button to
 * the base. Leaving closes the panel before the application is asked to quit.
 */
#include "ui/QuitPanel.h"

#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(QuitPanel);

void QuitPanel::Reflect(platform::Reflector& r) {
    PopUpPanel::Reflect(r);
    r.Field("stayButton", stayButton);
    r.Field("leaveButton", leaveButton);
}

void QuitPanel::Start() {
    if (stayButton)
        stayButton->onClick.Add(this, [this] { Hide(); });
    if (leaveButton)
        leaveButton->onClick.Add(this, &QuitPanel::HandleLeave);
}

void QuitPanel::Show(Action onCompleted) {
    platform::Log::Info("QuitPanel => Leave Quibblo?");
    PopUpPanel::Show(std::move(onCompleted));
    // Return answers Stay: the question is there to keep a player who pressed once too often.
    platform::FocusNavigator* focus = platform::FocusNavigator::Of(GetWorld());
    // Runs after the base Show so that it has the last word, and leaves the focus alone if it is
    // already on Stay.
    if (focus && stayButton && focus->Focused() != &stayButton->GetGameObject())
        focus->Focus(&stayButton->GetGameObject());
}

platform::GameObject* QuitPanel::FirstFocus() {
    return stayButton ? &stayButton->GetGameObject() : nullptr;
}

void QuitPanel::HandleLeave() {
    platform::Log::Info("QuitPanel => Leave");
    Hide();
    if (auto* app = GetWorld().GetService<platform::Application>())
        app->Quit();
}

}  // namespace quibblo
