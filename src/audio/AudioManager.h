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
    void RemoveUnnecessarySfxAudioSources();

    /// The decibels a linear level is applied as: 20 log10(level), within [-80, 20].
    static float LevelToDecibels(float level);

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    void Start() override;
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
