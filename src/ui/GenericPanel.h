#pragma once
// GenericPanel: the base of every menu screen. A panel's visible part (its content) is switched on and
// off as a whole by Show and Hide; an optional close button hides it. Every panel starts hidden.
#include "common/Utils.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class Button;
}

namespace quibblo {

class GenericPanel : public platform::Component {
public:
    PLATFORM_COMPONENT(GenericPanel)

    /// Raised at the end of every Show.
    platform::Event<> onPanelShown;
    /// Raised at the end of every Hide that hides the panel.
    platform::Event<> onPanelHidden;

    /// Shows the content, then calls onCompleted (when given) and onPanelShown. Showing a shown panel
    /// runs it all again.
    virtual void Show(Action onCompleted = {});
    /// Hides a shown panel: the content goes, onCompleted runs (while isShown is still true), then
    /// onPanelHidden. A hidden panel ignores it, and onCompleted is not called.
    virtual void Hide(Action onCompleted = {});
    virtual void HandleCloseButton();

    bool isShown() const { return _IsShown; }

    void Reflect(platform::Reflector& r) override;

protected:
    /// Hides the content whatever the scene saved, and wires the close button. A derived panel that
    /// extends it calls this first.
    void Awake() override;

    platform::Ref<platform::GameObject> content;
    platform::Ref<platform::Button> closeButton;

private:
    bool _IsShown = false;
};

}  // namespace quibblo
