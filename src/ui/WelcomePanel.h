#pragma once
// WelcomePanel: the first-run age gate. The player sets their age with a slider and accepts; the age and
// the acceptance are stored and saved at once. Once accepted, the panel removes itself at every start.
// The ads manager reads the stored age when it starts, for the player's privacy settings; an age below 13
// also switches safe mode on (no horror on any stage).
//
// The settings make the same template again to correct the age (Correct): the slider at the stored age,
// a close button and the back action that a first start does not have, and the copy gone once closed or
// accepted. An accepted correction is stored as the first answer is, through PlayerSettings::AcceptAge.
#include <optional>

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
    /// Shows this copy of the gate to correct the age: the slider at `age` (where it starts when none is
    /// known), the title and the close button for it. Called on a copy made after the first start, before
    /// its first frame; closed or accepted, the copy destroys itself.
    void Correct(std::optional<int> age);
    bool IsCorrecting() const { return correcting; }

    void Reflect(platform::Reflector& r) override;

protected:
    void Start() override;
    void OnDestroy() override;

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
    /// Optional: the title, which a correction changes.
    platform::Ref<platform::Text> titleText;

    bool correcting = false;
};

}  // namespace quibblo
