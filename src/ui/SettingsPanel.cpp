/*
 * Shows the current settings on its controls and passes changes on to what holds them: the audio
 * manager, PlayerSettings and the window. Show fills the controls without raising their events, so
 * opening the panel is not taken for a change. Volume changes pass through levelWrites, which lets
 * them through at once or holds them; Update applies the held ones that come due, and Hide those
 * still waiting. Changing the age and turning safe mode off go through the grown-up gate first.
 */
#include "ui/SettingsPanel.h"

#include <fmt/format.h>
#include <cmath>

#include "audio/AudioManager.h"
#include "common/PlayerSettings.h"
#include "platform/app/WindowMemory.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/i18n/Tr.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Template.h"
#include "platform/services/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "ui/GrownUpGate.h"
#include "ui/WelcomePanel.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(SettingsPanel);

void SettingsPanel::Reflect(platform::Reflector& r) {
    PopUpPanel::Reflect(r);
    r.Field("settingsButton", settingsButton);
    r.Field("masterVolumeSlider", masterVolumeSlider);
    r.Field("musicVolumeSlider", musicVolumeSlider);
    r.Field("sfxVolumeSlider", sfxVolumeSlider);
    r.Field("vibrationToggle", vibrationToggle);
    r.Field("safeModeToggle", safeModeToggle);
    r.Field("reducedMotionToggle", reducedMotionToggle);
    r.Field("fullscreenToggle", fullscreenToggle);
    r.Field("latencyText", latencyText);
    r.Field("calibrateButton", calibrateButton);
    r.Field("creditsButton", creditsButton);
    r.Field("calibrationPanel", calibrationPanel);
    r.Field("creditsPanel", creditsPanel);
    r.Field("grownUpGate", grownUpGate);
    r.Field("ageText", ageText);
    r.Field("ageButton", ageButton);
    r.Field("agePanelPrefab", agePanelPrefab);
    r.Field("guideButton", guideButton);
    r.Field("guideText", guideText);
    r.Field("previewSources", previewSources);
    r.Field("preview", preview);
}

std::string SettingsPanel::LatencyLabel(float seconds) {
    // The sign is chosen after rounding: 0.0254 s reads "+25 ms", -0.03 s reads "-30 ms" with the
    // number's own minus, and -0.0004 s rounds to 0 and reads "+0 ms".
    const long ms = std::lround(seconds * 1000.0f);
    return fmt::format("{0}{1} ms", ms >= 0 ? "+" : "", ms);
}

void SettingsPanel::Start() {
    if (settingsButton)
        settingsButton->onClick.Add(this, [this] { Show(); });
    if (masterVolumeSlider)
        masterVolumeSlider->onValueChanged.Add(this, [this](float v) { HandleLevel(MASTER, v); });
    if (musicVolumeSlider)
        musicVolumeSlider->onValueChanged.Add(this, [this](float v) { HandleLevel(MUSIC, v); });
    if (sfxVolumeSlider)
        sfxVolumeSlider->onValueChanged.Add(this, [this](float v) { HandleLevel(SFX, v); });
    if (vibrationToggle)
        vibrationToggle->onValueChanged.Add(this, &SettingsPanel::HandleVibration);
    if (safeModeToggle)
        safeModeToggle->onValueChanged.Add(this, &SettingsPanel::HandleSafeMode);
    if (ageButton)
        ageButton->onClick.Add(this, [this] {
            // Without a gate the button does nothing: the age cannot be corrected unasked.
            if (grownUpGate)
                grownUpGate->Ask(platform::TrNoop("To change the age, a grown-up answers this:"),
                                 [this] { OpenAgeCorrection(); });
        });
    // Marks the tutorial as not done. The label is not set here; it follows through the
    // onTutorialDoneChanged handler added below.
    if (guideButton)
        guideButton->onClick.Add(this, [this] { PlayerSettings::StoreTutorialDone(GetWorld(), false); });
    // These handlers use this panel, so each one added here has to be taken off again in
    // OnDestroy.
    if (PlayerSettings* settings = PlayerSettings::Of(GetWorld())) {
        settings->onAgeChanged.Add(this, &SettingsPanel::ShowSafety);
        settings->onSafeModeChanged.Add(this, [this](bool) { ShowSafety(); });
        settings->onTutorialDoneChanged.Add(this, [this](bool) { ShowGuide(); });
    }
    if (reducedMotionToggle)
        reducedMotionToggle->onValueChanged.Add(this, [this](bool on) {
            if (PlayerSettings* settings = PlayerSettings::Of(GetWorld()))
                settings->SetReducedMotion(on);
        });
    if (fullscreenToggle)
        fullscreenToggle->onValueChanged.Add(this, &SettingsPanel::HandleFullscreen);
    if (calibrateButton)
        calibrateButton->onClick.Add(this, [this] { OpenOver(calibrationPanel.Get()); });
    if (creditsButton)
        creditsButton->onClick.Add(this, [this] { OpenOver(creditsPanel.Get()); });
    if (calibrationPanel)
        calibrationPanel->onPanelHidden.Add(this, [this] {
            // The calibration may have stored a new offset.
            if (latencyText)
                if (const PlayerSettings* settings = PlayerSettings::Of(GetWorld()))
                    latencyText->text = LatencyLabel(settings->AudioLatencyOffset());
        });
}

void SettingsPanel::OnDestroy() {
    if (PlayerSettings* settings = PlayerSettings::Of(GetWorld())) {
        // A member function can be named again to remove it; the lambdas cannot, so those go by
        // their owner.
        settings->onAgeChanged.Remove(this, &SettingsPanel::ShowSafety);
        settings->onSafeModeChanged.RemoveAll(this);
        settings->onTutorialDoneChanged.RemoveAll(this);
    }
    PopUpPanel::OnDestroy();
}

std::string SettingsPanel::AgeLabel(std::optional<int> age) {
    return age ? fmt::format("{0} years old", *age) : platform::TrNoop("Not given yet");
}

const char* SettingsPanel::GuideLabel(bool done) {
    return done ? platform::TrNoop("Already seen") : platform::TrNoop("On your next stage");
}

void SettingsPanel::ShowGuide() {
    if (guideText)
        guideText->SetText(GuideLabel(PlayerSettings::IsTutorialDone(GetWorld())));
}

void SettingsPanel::ShowSafety() {
    // Set without notifying, because this also runs when safe mode changes: a notification with
    // the switch off would enter HandleSafeMode, which would put it back on and ask the grown-up
    // again.
    if (safeModeToggle)
        safeModeToggle->SetIsOnWithoutNotify(PlayerSettings::IsSafeMode(GetWorld()));
    if (!ageText)
        return;
    // The number is passed apart from the format, so one translatable text serves every age.
    // AgeLabel fills the number in itself, so it is used here only for the case with no age.
    if (const std::optional<int> age = PlayerSettings::KnownAge(GetWorld()))
        ageText->SetTextFormat(platform::TrNoop("{0} years old"), {std::to_string(*age)});
    else
        ageText->SetText(AgeLabel(std::nullopt));
}

void SettingsPanel::HandleSafeMode(bool on) {
    PlayerSettings* settings = PlayerSettings::Of(GetWorld());
    if (!settings)
        return;
    // Turning safe mode on needs no grown-up and takes effect at once.
    if (on) {
        settings->SetSafeMode(true);
        return;
    }
    // Off only for a grown-up: the switch stays on until the right answer (and for good without a gate).
    safeModeToggle->SetIsOnWithoutNotify(true);
    if (grownUpGate)
        grownUpGate->Ask(platform::TrNoop("To turn safe mode off, a grown-up answers this:"), [this] {
            // The settings are looked up again because the answer comes later, after this handler
            // has returned.
            if (PlayerSettings* s = PlayerSettings::Of(GetWorld()))
                s->SetSafeMode(false);
            // The switch was put back on before the question, so it has to be brought in line with
            // the stored state.
            ShowSafety();
        });
}

void SettingsPanel::OpenAgeCorrection() {
    // While ageCorrection refers to an open copy, another request is ignored, so two corrections
    // never stand over each other.
    if (!agePanelPrefab || ageCorrection)
        return;
    platform::World& world = GetWorld();
    platform::GameObject* copy =
        agePanelPrefab->Instantiate(world, nullptr, world.GetService<platform::Assets>());
    WelcomePanel* panel = copy ? copy->GetComponent<WelcomePanel>() : nullptr;
    if (!panel) {
        platform::Log::Error("SettingsPanel => the age template \"" + agePanelPrefab->File() +
                             "\" has no WelcomePanel");
        // A copy without the panel could not be used, so it is removed rather than left in the
        // World.
        if (copy)
            world.Destroy(copy);
        return;
    }
    copy->SetName("AgeCorrection");
    ageCorrection = copy;
    // Passes on the age known so far, which is empty if none was given.
    panel->Correct(PlayerSettings::KnownAge(world));
}

// Every control is refreshed before the base Show, so the panel comes up with current values.
// Where the audio manager, settings or window is missing, the control keeps what it had.
void SettingsPanel::Show(Action onCompleted) {
    ShowLevels();
    if (const AudioManager* audio = AudioManager::Instance.Get(); audio && vibrationToggle)
        vibrationToggle->SetIsOnWithoutNotify(audio->GetEnableVibration());
    ShowSafety();
    ShowGuide();
    if (const PlayerSettings* settings = PlayerSettings::Of(GetWorld())) {
        if (reducedMotionToggle)
            reducedMotionToggle->SetIsOnWithoutNotify(settings->ReducedMotion());
        if (latencyText)
            latencyText->text = LatencyLabel(settings->AudioLatencyOffset());
    }
    if (const auto* window = GetWorld().GetService<platform::WindowMemory>(); window && fullscreenToggle)
        fullscreenToggle->SetIsOnWithoutNotify(window->IsFullscreen());
    PopUpPanel::Show(std::move(onCompleted));
}

void SettingsPanel::Hide(Action onCompleted) {
    // Hiding a panel that is not shown does nothing, and onCompleted is not called either.
    if (!isShown())
        return;
    // A level still waiting for its turn is stored before the panel goes.
    const double now = GetWorld().GameTime();
    for (int level = 0; level < LEVELS; ++level)
        if (levelWrites[level].TakeHeld(now))
            ApplyLevel(static_cast<Level>(level), pendingValue[level]);
    PopUpPanel::Hide(std::move(onCompleted));
}

void SettingsPanel::ShowLevels() {
    const AudioManager* audio = AudioManager::Instance.Get();
    if (!audio)
        return;
    if (masterVolumeSlider)
        masterVolumeSlider->SetValueWithoutNotify(audio->GetMasterVolume());
    if (musicVolumeSlider)
        musicVolumeSlider->SetValueWithoutNotify(audio->GetMusicVolume());
    if (sfxVolumeSlider)
        sfxVolumeSlider->SetValueWithoutNotify(audio->GetSfxVolume());
}

void SettingsPanel::HandleLevel(Level level, float value) {
    // Stored before levelWrites is asked, so a held change is later applied with the newest value:
    // if 0.4, 0.5 and 0.6 arrive while changes are held, only 0.6 is applied.
    pendingValue[level] = value;
    if (levelWrites[level].Changed(GetWorld().GameTime()))
        ApplyLevel(level, value);
}

void SettingsPanel::ApplyLevel(Level level, float value) {
    AudioManager* audio = AudioManager::Instance.Get();
    if (!audio)
        return;
    switch (level) {
        case MASTER:
            audio->SetMasterVolume(value);
            break;
        case MUSIC:
            audio->SetMusicVolume(value);
            break;
        case SFX:
        // LEVELS is the bound of the loops over the levels, and neither they nor the sliders pass
        // it here.
        case LEVELS:
            audio->SetSfxVolume(value);
            break;
    }
    // Heard at once: a click on the group the level sets (the master's through the effects group), as
    // soon as the mixer's gain has ramped to the new level.
    previewAt[level == MUSIC ? 1 : 0] = GetWorld().GameTime() + PREVIEW_AFTER;
}

void SettingsPanel::Update() {
    // Full screen can end without the switch (Escape, the browser's own gesture): it shows what is. Only
    // while the panel is up: in the page each look asks the document.
    if (const auto* window = GetWorld().GetService<platform::WindowMemory>();
        window && fullscreenToggle && isShown())
        if (fullscreenToggle->IsOn() != window->IsFullscreen())
            fullscreenToggle->SetIsOnWithoutNotify(window->IsFullscreen());
    const double now = GetWorld().GameTime();
    for (int level = 0; level < LEVELS; ++level)
        if (levelWrites[level].Due(now))
            ApplyLevel(static_cast<Level>(level), pendingValue[level]);
    // Source 0 plays for the master and effects levels, source 1 for the music. Each applied level
    // moves its source's time on, so changes closer together than PREVIEW_AFTER give one click,
    // after the last.
    for (std::size_t source = 0; source < 2; ++source) {
        // A negative time means that no click is waiting. The tolerance lets a frame that falls a
        // hair short of the due time still play it.
        if (previewAt[source] < 0 || now + platform::GAME_TIME_TOLERANCE < previewAt[source])
            continue;
        // Cleared before the clip and source are checked, so a click that cannot play is dropped
        // instead of tried again every frame.
        previewAt[source] = -1;
        if (preview && source < previewSources.size())
            if (platform::AudioSource* s = previewSources[source].Get())
                s->PlayOneShot(preview);
    }
}

void SettingsPanel::HandleVibration(bool on) {
    AudioManager* audio = AudioManager::Instance.Get();
    // The change below is a toggle, not a set, so it must run only when the two differ: with
    // vibration already on, toggling for `on` would turn it off.
    if (!audio || audio->GetEnableVibration() == on)
        return;
    audio->ToggleEnableVibration();
    // The audio manager stores the switch but leaves the saving to its next settings save.
    platform::PreferenceStore::Of(GetWorld()).Save();
}

void SettingsPanel::HandleFullscreen(bool on) {
    // If the window does not follow the request, Update puts the switch back to the real state
    // while the panel is shown.
    if (auto* window = GetWorld().GetService<platform::WindowMemory>())
        window->SetFullscreen(on);
}

// This panel is not hidden, so it is still there when the one opened over it closes. A null panel
// is accepted, and its button then does nothing.
void SettingsPanel::OpenOver(GenericPanel* panel) {
    if (panel)
        panel->Show();
}

}  // namespace quibblo
