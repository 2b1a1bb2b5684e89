/*
 * Shows and hides one content object, running the caller's callback first and then raising the
 * panel's event.
 */
#include "ui/GenericPanel.h"

#include "platform/core/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Button.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(GenericPanel);

void GenericPanel::Reflect(platform::Reflector& r) {
    r.Field("content", content);
    r.Field("closeButton", closeButton);
}

void GenericPanel::Awake() {
    if (content)
        content->SetActive(false);
    if (closeButton)
        closeButton->onClick.Add(this, &GenericPanel::HandleCloseButton);
}

void GenericPanel::Show(Action onCompleted) {
    content->SetActive(true);
    // Set before the callback and the event, so code run by either can already hide the panel
    // again.
    _IsShown = true;
    if (onCompleted)
        onCompleted();
    onPanelShown.Invoke();
}

void GenericPanel::Hide(Action onCompleted) {
    // Hiding a panel that is not shown does nothing: neither onCompleted nor onPanelHidden runs.
    if (!_IsShown)
        return;
    content->SetActive(false);
    if (onCompleted)
        onCompleted();
    _IsShown = false;
    onPanelHidden.Invoke();
}

void GenericPanel::HandleCloseButton() {
    Hide();
}

}  // namespace quibblo
