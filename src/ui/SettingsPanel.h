#pragma once
// SettingsPanel: the player's settings, opened by the gear on the main menu. The master, music and effects
// levels go through the audio manager's setters (applied to the mixer and stored under its keys), each
// move heard at once as a click on the group it sets; the vibration switch is the audio manager's; safe
// mode and reduced motion are the PlayerSettings'; full screen is the window's; the calibration and the
// credits open their own panels over this one. Every change is stored and saved at once, so that a game
// that is killed keeps it.
//
// Two settings keep a child safe and ask for a grown-up first (GrownUpGate): switching safe mode off
// (switching it on never asks), and correcting the age, which shows the age gate's slider again (a copy
// of the gate's template) and stores the new age through PlayerSettings::AcceptAge. Correcting the age
// leaves safe mode as it was, unless the new age is below 13, which switches it on: turning it off is a
// choice of its own, behind its own question.
//
// The Guide row says whether the first-run guide was seen; its button asks for it again on the next stage.
#include <optional>
#include <string>
#include <vector>

#include "common/WriteCoalescer.h"
#include "platform/core/Ref.h"
#include "ui/PopUpPanel.h"

namespace platform {
class Template;
class AudioSource;
class AudioClip;
class Slider;
class Text;
class Toggle;
}  // namespace platform

namespace quibblo {

class GrownUpGate;

class SettingsPanel : public PopUpPanel {
public:
    PLATFORM_COMPONENT(SettingsPanel)

    /// A slider dragged by the player moves many times a second: the level follows each move, the
    /// preference file is written at most this often (and once more when the slider rests).
    static constexpr float LEVEL_SAVE_INTERVAL = WriteCoalescer::PREFERENCES_INTERVAL;
    /// A level's click comes this long after the level, once the mixer's gain has ramped to it (5 ms).
    static constexpr double PREVIEW_AFTER = 0.01;

    /// Shows the panel with every control set to the stored value.
    void Show(Action onCompleted = {}) override;
    void Hide(Action onCompleted = {}) override;
    /// The stored latency calibration as the panel shows it: "+150 ms".
    static std::string LatencyLabel(float seconds);
    /// The age as the Age row shows it: "9 years old", or "Not given yet".
    static std::string AgeLabel(std::optional<int> age);
    /// The Guide row's words: "Already seen", or "On your next stage" once asked for again.
    static const char* GuideLabel(bool done);

    void Reflect(platform::Reflector& r) override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    enum Level { MASTER, MUSIC, SFX, LEVELS };
    void HandleLevel(Level level, float value);
    void ApplyLevel(Level level, float value);
    void HandleVibration(bool on);
    void HandleFullscreen(bool on);
    void ShowLevels();
    void OpenOver(GenericPanel* panel);
    void HandleSafeMode(bool on);
    /// After the grown-up's answer: the age gate's slider over the settings.
    void OpenAgeCorrection();
    /// The safe mode switch and the Age row as stored now (the age may have changed either).
    void ShowSafety();
    void ShowGuide();

    platform::Ref<platform::Button> settingsButton;
    platform::Ref<platform::Slider> masterVolumeSlider;
    platform::Ref<platform::Slider> musicVolumeSlider;
    platform::Ref<platform::Slider> sfxVolumeSlider;
    platform::Ref<platform::Toggle> vibrationToggle;
    platform::Ref<platform::Toggle> safeModeToggle;
    platform::Ref<platform::Toggle> reducedMotionToggle;
    platform::Ref<platform::Toggle> fullscreenToggle;
    platform::Ref<platform::Text> latencyText;
    platform::Ref<platform::Button> calibrateButton;
    platform::Ref<platform::Button> creditsButton;
    platform::Ref<GenericPanel> calibrationPanel;
    platform::Ref<GenericPanel> creditsPanel;
    platform::Ref<GrownUpGate> grownUpGate;
    platform::Ref<platform::Text> ageText;
    platform::Ref<platform::Button> ageButton;
    platform::Ref<platform::Button> guideButton;
    platform::Ref<platform::Text> guideText;
    /// The age gate's template, made again to correct the age.
    const platform::Template* agePanelPrefab = nullptr;
    /// The copy of it while it is open.
    platform::Ref<platform::GameObject> ageCorrection;
    /// Where a level's click is heard: on the effects group (master and effects) and the music group.
    std::vector<platform::Ref<platform::AudioSource>> previewSources;
    /// The click played when a level moves.
    const platform::AudioClip* preview = nullptr;

    // Each level is applied and stored at most every LEVEL_SAVE_INTERVAL; the value held meanwhile.
    WriteCoalescer levelWrites[LEVELS] = {WriteCoalescer(LEVEL_SAVE_INTERVAL),
                                          WriteCoalescer(LEVEL_SAVE_INTERVAL),
                                          WriteCoalescer(LEVEL_SAVE_INTERVAL)};
    float pendingValue[LEVELS] = {};
    double previewAt[2] = {-1, -1};  // when the effects' and the music's clicks are due; -1: none
};

}  // namespace quibblo
