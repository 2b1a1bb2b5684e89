#pragma once
// AudioManager: the game's music and sound effects (the performers' loops play on their own sources).
// It keeps three volume levels and the vibration switch in the preference store, applies the levels to
// the mixer as decibels, keeps a registry of named clips, plays one music track at a time with fades,
// and plays sound effects on a pool of sources that grows when every pooled source is busy.
#include <cstdint>
#include <string>
#include <vector>

#include "common/Utils.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class AudioClip;
class AudioMixer;
class AudioMixerGroup;
class AudioSource;
class PreferenceStore;
}  // namespace platform

namespace quibblo {

/// A named clip of the registry. Copies of a record are the same record: RemoveSoundClips matches the
/// record itself, not its name.
struct SoundClip {
    std::string name;
    const platform::AudioClip* audioClip = nullptr;
    std::uint64_t record = NextRecord();

    void Reflect(platform::Reflector& r);
    static std::uint64_t NextRecord();
};

class AudioManager : public platform::Component {
public:
    PLATFORM_COMPONENT(AudioManager)

    static constexpr const char* MASTER_VOLUME_KEY = "MasterVolume";
    static constexpr const char* SFX_VOLUME_KEY = "SfxVolume";
    static constexpr const char* MUSIC_VOLUME_KEY = "MusicVolume";
    static constexpr const char* ENABLE_VIBRATION_KEY = "EnableVibration";

    /// The audio manager created last.
    static platform::Ref<AudioManager> Instance;

    /// The touch sounds, registered under these names from audio/sounds/NAME.flac unless the registry
    /// already holds the name.
    static constexpr const char* TOUCH_SOUNDS[] = {"button", "pickup", "drop", "leave", "stopall", "combo"};

    // Audio
    platform::AudioMixer* mixer = nullptr;
    const platform::AudioMixerGroup* musicMixerGroup = nullptr;
    const platform::AudioMixerGroup* sfxMixerGroup = nullptr;
    platform::Ref<platform::AudioSource> sfxAudioSource;
    platform::Ref<platform::AudioSource> musicAudioSource;
    // Music & Sound
    std::vector<SoundClip> clips;

    platform::AudioMixer* Mixer() const { return mixer; }
    const platform::AudioMixerGroup* MusicMixerGroup() const { return musicMixerGroup; }
    const platform::AudioMixerGroup* SfxMixerGroup() const { return sfxMixerGroup; }
    float GetMasterVolume() const { return masterVolume; }
    float GetSfxVolume() const { return sfxVolume; }
    float GetMusicVolume() const { return musicVolume; }
    bool GetEnableVibration() const { return enableVibration; }
    const std::vector<platform::Ref<platform::AudioSource>>& SfxAudioSources() const {
        return sfxAudioSourcesList;
    }

    void SetMasterVolume(float masterVol);
    void SetMusicVolume(float musicVol);
    void SetSfxVolume(float soundVol);
    void ToggleEnableVibration();

    void AddSoundClips(const std::vector<SoundClip>& soundClips);
    void RemoveSoundClips(const std::vector<SoundClip>& soundClips);

    void PlayMusic(const std::string& name);
    void PlayMusic(const std::string& name, float volume);
    void StopMusic(Action onCompleted);
    bool IsPlayingMusic() const;

    void PlaySound(const std::string& clip, float pitch, float volume);
    void PlaySound(const std::string& clip);
    void PlaySound(const std::string& clip, float _pitch);
    void PlaySound(const std::string& clip, float minPitch, float maxPitch, float _volume);
    void StopSound(const std::string& clip);
    /// A touch sound on the effects group at the effects level, `delay` seconds from now (0: in this
    /// tick; a caller in time with the mix passes the seconds to the next beat). Nothing at level 0.
    void PlayTouchSound(const std::string& name, double delay = 0);
    /// Plays `clip` from its start for `seconds` on the effects group at `volume` times the effects
    /// level, `delay` seconds from now, and fades it out over its last 50 ms: a loop icon's preview.
    void PlayPreview(const platform::AudioClip* clip, float volume, double delay, double seconds);
    /// PlayTouchSound on the live audio manager, when there is one.
    static void Touch(const char* name, double delay = 0);
    void RemoveUnnecessarySfxAudioSources();

    /// The decibels a linear level is applied as: 20 log10(level), within [-80, 20].
    static float LevelToDecibels(float level);

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void LoadAudioSetting();
    void SaveAudioSetting();
    void ApplySettingToMixer();
    const platform::AudioClip* GetAudioClip(const std::string& clipName);
    const platform::AudioClip* GetAudioClip(const std::string& clipName, float& length);
    platform::AudioSource* GetFreeAudioSource();
    platform::AudioSource* AddAudioSource();
    void StartMusic(const std::string& name, float volume);
    platform::Routine VolumeFadeIn(platform::AudioSource& audioSource, float targetVolume,
                                   Action onCompleted);
    platform::Routine VolumeFadeOut(platform::AudioSource& source, Action onCompleted);
    platform::PreferenceStore& Prefs();

    void RegisterTouchSounds();
    void StartPreview(const platform::AudioClip* clip, float volume, double seconds);
    platform::Routine EndPreview(platform::AudioSource& source, double seconds);

    /// A sound waiting for its time (a beat).
    struct Due {
        std::string name;                           // a touch sound, or
        const platform::AudioClip* clip = nullptr;  // a preview
        float volume = 1;
        double seconds = 0;
        double at = 0;
    };
    std::vector<Due> due;
    std::vector<platform::Ref<platform::AudioSource>> sfxAudioSourcesList;
    float masterVolume = 1;
    float sfxVolume = 1;
    float musicVolume = 1;
    bool enableVibration = true;
    /// Until the stored settings are loaded, the fields hold defaults, not the player's levels: saving
    /// them would overwrite what the player chose.
    bool settingsLoaded = false;
};

}  // namespace quibblo
