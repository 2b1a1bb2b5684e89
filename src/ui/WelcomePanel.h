#pragma once
// WelcomePanel: the first-run age gate. The player sets their age with a slider and accepts; the age and
// the acceptance are stored and saved at once. Once accepted, the panel removes itself at every start.
// The ads manager reads the stored age when it starts, for the player's privacy settings; an age below 13
// also switches safe mode on (no horror on any stage).
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"
#include "ui/GenericPanel.h"

namespace platform {
class Button;
class Slider;
class Text;
}  // namespace platform

namespace quibblo {

class WelcomePanel : public GenericPanel {
public:
    PLATFORM_COMPONENT(WelcomePanel)

    /// Shows the slider's value, rounded down to a whole number, in the label.
    void OnYearOldSliderChangeValue();

    void Reflect(platform::Reflector& r) override;

protected:
    void Start() override;

private:
    void OnYearOldSliderValueChanged(float);
    /// Stores "GDPR" = 1 and the label's age as "PLAYER_YEAR_OLD" (and "SafeMode" = 1 below 13), saves,
    /// and hides the panel.
    void HandleAcceptButton();

    /// Shows the chosen age; the accepted age is read back from it.
    platform::Ref<platform::Text> yearOldText;
    /// Optional.
    platform::Ref<platform::Slider> yearOldSlider;
    platform::Ref<platform::Button> acceptButton;
};

}  // namespace quibblo
