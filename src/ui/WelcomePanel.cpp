/*
 * Runs the age gate in two ways. On a first start, Start shows it, or destroys it when "GDPR" is
 * already non-zero; for a correction, Correct must run before Start, and it sets the flag that
 * makes Start skip that check. In both, the slider writes a whole number into the label, and
 * accepting parses that label, stores the age and hides the panel.
 */
#include "ui/WelcomePanel.h"

#include <charconv>
#include <cmath>
#include <string>

#include "common/PlayerSettings.h"
#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/i18n/Tr.h"
#include "platform/scene/Reflector.h"
#include "platform/services/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(WelcomePanel);

void WelcomePanel::Reflect(platform::Reflector& r) {
    GenericPanel::Reflect(r);
    r.Field("yearOldText", yearOldText);
    r.Field("yearOldSlider", yearOldSlider);
    r.Field("acceptButton", acceptButton);
    r.Field("titleText", titleText);
}

void WelcomePanel::Start() {
    platform::PreferenceStore* prefs = GetWorld().GetService<platform::PreferenceStore>();
    // Without this branch a stored "GDPR" would destroy the copy that Correct has just shown.
    if (correcting) {
        // Shown by Correct already, for an age that was given.
    } else if (prefs && prefs->GetInt("GDPR", 0) != 0) {
        Hide();
        GetWorld().Destroy(&GetGameObject());
    } else {
        Show();
    }
    if (yearOldSlider)
        yearOldSlider->onValueChanged.Add(this, &WelcomePanel::OnYearOldSliderValueChanged);
    acceptButton->onClick.Add(this, &WelcomePanel::HandleAcceptButton);
}

void WelcomePanel::Correct(std::optional<int> age) {
    correcting = true;
    if (yearOldSlider) {
        if (age)
            yearOldSlider->SetValueWithoutNotify(static_cast<float>(*age));
        // Written by hand because the value was set without notifying, and Start has not added the
        // slider's listener yet.
        OnYearOldSliderChangeValue();
    }
    if (titleText)
        titleText->SetText(platform::TrNoop("Your age"));
    if (closeButton)
        closeButton->GetGameObject().SetActive(true);
    // Tied to the hidden event, so that accepting, which ends in Hide, also removes the copy.
    onPanelHidden.Add(this, [this] { GetWorld().Destroy(&GetGameObject()); });
    if (auto* app = GetWorld().GetService<platform::Application>())
        app->AddBackTaker(this, [this] {
            // A hidden panel reports the back action as not taken.
            if (!isShown())
                return false;
            HandleCloseButton();
            return true;
        });
    Show();
    if (platform::FocusNavigator* focus = platform::FocusNavigator::Of(GetWorld());
        focus && focus->RingShown() && yearOldSlider)
        focus->Focus(&yearOldSlider->GetGameObject());
}

// The back taker's lambda captures this panel, so it must not outlive it.
void WelcomePanel::OnDestroy() {
    if (auto* app = GetWorld().GetService<platform::Application>())
        app->RemoveBackTaker(this);
}

void WelcomePanel::OnYearOldSliderValueChanged(float) {
    OnYearOldSliderChangeValue();
}

void WelcomePanel::OnYearOldSliderChangeValue() {
    // Rounds down, so 12.9 shows and stores 12, which still counts as below 13.
    const double age = std::floor(static_cast<double>(yearOldSlider->GetValue()));
    yearOldText->text = std::to_string(static_cast<long long>(age));
}

void WelcomePanel::HandleAcceptButton() {
    platform::PreferenceStore* prefs = GetWorld().GetService<platform::PreferenceStore>();
    const std::string& shown = yearOldText->text;
    int age = 0;
    // Both checks are needed: "12.5" parses as 12 without an error but stops at the point, and an
    // empty label gives an error.
    const auto [end, problem] = std::from_chars(shown.data(), shown.data() + shown.size(), age);
    if (problem != std::errc() || end != shown.data() + shown.size()) {
        // The label always holds a whole number; a scene that breaks that is not accepted with a guess.
        platform::Log::Error("WelcomePanel => the age \"" + shown +
                             "\" is not a whole number; nothing stored");
        return;
    }
    if (prefs)
        PlayerSettings::AcceptAge(GetWorld(), age);
    Hide();
}

}  // namespace quibblo
