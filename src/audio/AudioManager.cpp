/*
 * Carries sound requests from callers to audio sources, and settings between the preference store,
 * the fields and the mixer. An effect goes by name through the clip registry to an idle pooled
 * source; one with a delay first waits in due until Update reaches its time. Music keeps to its
 * own source, and its fades run as routines over many frames. settingsLoaded guards the stored
 * levels: SaveAudioSetting does nothing until LoadAudioSetting has run, either in Start or in a
 * setter called before it.
 */
#include "audio/AudioManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Reflector.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/Vibration.h"

namespace quibblo {

using platform::AudioSource;
using platform::Log;
using platform::Ref;
using platform::Routine;

PLATFORM_REGISTER_COMPONENT(AudioManager);

Ref<AudioManager> AudioManager::Instance;

// Starts at 1, and the atomic increment keeps numbers distinct even when records are built on
// several threads. A SoundClip draws one when built afresh, while a copy keeps the number of its
// original.
std::uint64_t SoundClip::NextRecord() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

void SoundClip::Reflect(platform::Reflector& r) {
    r.Field("name", name);
    r.Field("audioClip", audioClip);
}

void AudioManager::Reflect(platform::Reflector& r) {
    r.Field("mixer", mixer);
    r.Field("musicMixerGroup", musicMixerGroup);
    r.Field("sfxMixerGroup", sfxMixerGroup);
    r.Field("sfxAudioSource", sfxAudioSource);
    r.Field("musicAudioSource", musicAudioSource);
    r.Field("clips", clips);
}

void AudioManager::Awake() {
    Instance = this;
    sfxAudioSourcesList.clear();
    // Looping sources stay out of the pool, since GetFreeAudioSource could otherwise hand one to
    // an effect whenever it is idle.
    for (AudioSource* source : GetGameObject().GetComponents<AudioSource>())
        if (!source->loop)
            sfxAudioSourcesList.emplace_back(source);
}

void AudioManager::Start() {
    RegisterTouchSounds();
    // Loading comes first, or the mixer would get the defaults. A level set before Start was saved
    // by its setter, so this reads it back.
    LoadAudioSetting();
    ApplySettingToMixer();
}

void AudioManager::OnDisable() {
    SaveAudioSetting();
}

platform::PreferenceStore& AudioManager::Prefs() {
    return platform::PreferenceStore::Of(GetWorld());
}

void AudioManager::LoadAudioSetting() {
    platform::PreferenceStore& prefs = Prefs();
    masterVolume = prefs.GetFloat(MASTER_VOLUME_KEY, 1);
    sfxVolume = prefs.GetFloat(SFX_VOLUME_KEY, 1);
    musicVolume = prefs.GetFloat(MUSIC_VOLUME_KEY, 1);
    enableVibration = prefs.GetInt(ENABLE_VIBRATION_KEY, 1) == 1;
    settingsLoaded = true;
    Log::Info("SaveSetting  masterVolume = {0}  sfxVolume = {1}", masterVolume, sfxVolume);
}

void AudioManager::SaveAudioSetting() {
    if (!settingsLoaded)
        return;  // disabled or torn down before its first frame: the stored levels stay the player's
    Log::Info("SaveSetting");
    platform::PreferenceStore& prefs = Prefs();
    prefs.SetFloat(MASTER_VOLUME_KEY, masterVolume);
    prefs.SetFloat(SFX_VOLUME_KEY, sfxVolume);
    prefs.SetFloat(MUSIC_VOLUME_KEY, musicVolume);
    prefs.SetInt(ENABLE_VIBRATION_KEY, enableVibration ? 1 : 0);
    prefs.Save();
}

float AudioManager::LevelToDecibels(float level) {
    // Silence and anything not a positive level (a NaN included) is the floor.
    if (!(level > 0.0001f))
        return -80.0f;
    // Level 1 gives 0 dB and 0.5 about -6 dB. The curve itself reaches -80 at 0.0001, so the
    // cutoff above joins it without a jump; levels over 10 are held at 20 dB.
    return std::clamp(20.0f * std::log10(level), -80.0f, 20.0f);
}

void AudioManager::ApplySettingToMixer() {
    if (!mixer)
        return;
    mixer->SetFloat(MASTER_VOLUME_KEY, LevelToDecibels(masterVolume));
    mixer->SetFloat(SFX_VOLUME_KEY, LevelToDecibels(sfxVolume));
    mixer->SetFloat(MUSIC_VOLUME_KEY, LevelToDecibels(musicVolume));
}

void AudioManager::SetMasterVolume(float masterVol) {
    if (!settingsLoaded)
        LoadAudioSetting();  // the other levels saved with this one are the player's
    masterVolume = masterVol;
    ApplySettingToMixer();
    SaveAudioSetting();
}

void AudioManager::SetMusicVolume(float musicVol) {
    if (!settingsLoaded)
        LoadAudioSetting();  // the other levels saved with this one are the player's
    musicVolume = musicVol;
    ApplySettingToMixer();
    SaveAudioSetting();
}

void AudioManager::SetSfxVolume(float soundVol) {
    if (!settingsLoaded)
        LoadAudioSetting();  // the other levels saved with this one are the player's
    sfxVolume = soundVol;
    ApplySettingToMixer();
    SaveAudioSetting();
}

void AudioManager::ToggleEnableVibration() {
    // The flip has to start from the stored value: with 0 stored, flipping the default true would
    // give false and leave vibration off.
    if (!settingsLoaded)
        LoadAudioSetting();
    enableVibration = !enableVibration;
    Prefs().SetInt(ENABLE_VIBRATION_KEY, enableVibration ? 1 : 0);
    if (enableVibration) {
        if (auto* vibration = GetWorld().GetService<platform::Vibration>())
            vibration->Vibrate();
    }
}

// Duplicate names are accepted. GetAudioClip returns the first match, so a later clip of the same
// name stays hidden until the earlier record is removed.
void AudioManager::AddSoundClips(const std::vector<SoundClip>& soundClips) {
    clips.insert(clips.end(), soundClips.begin(), soundClips.end());
}

void AudioManager::RemoveSoundClips(const std::vector<SoundClip>& soundClips) {
    for (const SoundClip& gone : soundClips) {
        // Takes out at most one entry for each record passed, so a record added twice has to be
        // removed twice.
        auto it = std::find_if(clips.begin(), clips.end(),
                               [&](const SoundClip& c) { return c.record == gone.record; });
        if (it != clips.end())
            clips.erase(it);
    }
}

const platform::AudioClip* AudioManager::GetAudioClip(const std::string& clipName) {
    for (const SoundClip& c : clips)
        if (c.name == clipName)
            return c.audioClip;
    Log::Error("Clip " + clipName + " not found!");
    return nullptr;
}

const platform::AudioClip* AudioManager::GetAudioClip(const std::string& clipName, float& length) {
    for (const SoundClip& c : clips) {
        if (c.name == clipName) {
            length = c.audioClip ? static_cast<float>(c.audioClip->Length()) : 0.0f;
            return c.audioClip;
        }
    }
    length = 0;
    return nullptr;
}

void AudioManager::PlayMusic(const std::string& name) {
    PlayMusic(name, 1);
}

void AudioManager::PlayMusic(const std::string& name, float volume) {
    Log::Info("AudioMaster => PlayMusic(" + name + ")");
    AudioSource* music = musicAudioSource.Get();
    if (!music)
        return;
    if (music->IsPlaying()) {
        // Looked up before any fade, so that an unknown name leaves the current track playing and
        // a request for the same clip does not restart it.
        const platform::AudioClip* clip = GetAudioClip(name);
        if (!clip)
            return;
        if (clip == music->clip)
            return;
        // The new track starts once the old one has faded out and stopped. The lambda holds its
        // own copy of name, since the caller's string may be gone by then.
        StopMusic([this, name, volume] { StartMusic(name, volume); });
        return;
    }
    StartMusic(name, volume);
}

void AudioManager::StartMusic(const std::string& name, float volume) {
    AudioSource* music = musicAudioSource.Get();
    if (!music)
        return;
    // Silent before Play, so that the track is not heard at the source's previous volume before
    // the fade-in.
    music->volume = 0;
    music->clip = GetAudioClip(name);
    music->loop = true;
    music->Play();
    StartTask(VolumeFadeIn(*music, volume, nullptr));
}

void AudioManager::StopMusic(Action onCompleted) {
    AudioSource* music = musicAudioSource.Get();
    if (!music)
        return;
    // onCompleted runs after the clip is cleared, so that a StartMusic called from it can set a
    // new clip without having it wiped. With no music source, onCompleted is not called.
    StartTask(VolumeFadeOut(*music, [this, onCompleted] {
        if (AudioSource* m = musicAudioSource.Get()) {
            // A source without a clip plays nothing: stop it, so that IsPlayingMusic says so.
            m->Stop();
            m->clip = nullptr;
        }
        if (onCompleted)
            onCompleted();
    }));
}

bool AudioManager::IsPlayingMusic() const {
    AudioSource* music = musicAudioSource.Get();
    return music && music->IsPlaying();
}

// Raises the volume in a straight line over one second of delta time: for a target of 0.8 and
// ticks of 0.25 s the steps are 0.2, 0.4, 0.6 and 0.8. onCompleted follows one frame after the
// last step.
Routine AudioManager::VolumeFadeIn(AudioSource& audioSource, float targetVolume, Action onCompleted) {
    Ref<AudioSource> source(&audioSource);
    float progress = 0;
    while (progress < 1) {
        progress += platform::Time::DeltaTime() / 1.0f;
        source->volume = targetVolume * std::min(progress, 1.0f);
        co_await platform::WaitFrame{};
        // The source may be destroyed while the routine is suspended, so it is checked after each
        // wait; the routine then ends without calling onCompleted.
        if (!source)
            co_return;
    }
    if (onCompleted)
        onCompleted();
}

Routine AudioManager::VolumeFadeOut(AudioSource& audioSource, Action onCompleted) {
    Ref<AudioSource> source(&audioSource);
    float start = source->volume;
    float progress = 0;
    while (progress < 1) {
        progress += platform::Time::DeltaTime() / 1.0f;
        source->volume = start * (1 - std::min(progress, 1.0f));
        co_await platform::WaitFrame{};
        if (!source)
            co_return;
    }
    source->volume = 0;
    if (onCompleted)
        onCompleted();
}

void AudioManager::PlaySound(const std::string& clip, float pitch, float volume) {
    float length = 0;
    const platform::AudioClip* found = GetAudioClip(clip, length);
    if (!found) {
        Log::Warning("Trying to play a null clip", this);
        return;
    }
    AudioSource* source = GetFreeAudioSource();
    // AddAudioSource sets no mixer group, so the source takes the primary's. Pitch and volume are
    // set for each sound because a pooled source may still hold those of its last one.
    if (AudioSource* primary = sfxAudioSource.Get())
        source->outputAudioMixerGroup = primary->outputAudioMixerGroup;
    source->pitch = pitch;
    source->volume = sfxVolume * volume;
    source->PlayOneShot(found);
}

void AudioManager::PlaySound(const std::string& clip) {
    PlaySound(clip, 1, sfxVolume);
}

void AudioManager::PlaySound(const std::string& clip, float _pitch) {
    PlaySound(clip, _pitch, sfxVolume);
}

void AudioManager::PlaySound(const std::string& clip, float minPitch, float maxPitch, float _volume) {
    PlaySound(clip, platform::Random::Range(minPitch, maxPitch), _volume);
}

void AudioManager::StopSound(const std::string&) {}

void AudioManager::RegisterTouchSounds() {
    due.reserve(8);
    platform::Assets* assets = GetWorld().GetService<platform::Assets>();
    if (!assets)
        return;
    // Kept for the whole run, as the manager is.
    platform::Assets::Within kept(assets, 0);
    for (const char* name : TOUCH_SOUNDS) {
        const bool known =
            std::any_of(clips.begin(), clips.end(), [&](const SoundClip& c) { return c.name == name; });
        if (!known)
            clips.push_back(
                {name, assets->Load<platform::AudioClip>(std::string("audio/sounds/") + name + ".flac")});
    }
}

void AudioManager::Touch(const char* name, double delay) {
    if (AudioManager* manager = Instance.Get())
        manager->PlayTouchSound(name, delay);
}

void AudioManager::PlayTouchSound(const std::string& name, double delay) {
    if (!(sfxVolume > 0))
        return;
    if (delay > platform::GAME_TIME_TOLERANCE) {
        // Three drops before one beat are one sound on it, not one three times as loud.
        const double at = GetWorld().GameTime() + delay;
        // At game time 10.0 a delay of 0.5 makes the sound due at 10.5; a call at 10.2 with 0.3
        // also comes to 10.5 and is dropped. Previews carry a clip and do not count as a match.
        const bool waiting = std::any_of(due.begin(), due.end(), [&](const Due& d) {
            return !d.clip && d.name == name && std::fabs(d.at - at) < platform::GAME_TIME_TOLERANCE;
        });
        if (!waiting)
            due.push_back({name, nullptr, 1, 0, at});
        return;
    }
    PlaySound(name, 1, 1);
}

void AudioManager::PlayPreview(const platform::AudioClip* clip, float volume, double delay, double seconds) {
    if (!clip || !(sfxVolume > 0) || !(seconds > 0))
        return;
    if (delay > platform::GAME_TIME_TOLERANCE) {
        // The clip, known not to be null here, is what tells Update that this entry is a preview.
        // Previews are not merged.
        due.push_back({{}, clip, volume, seconds, GetWorld().GameTime() + delay});
        return;
    }
    StartPreview(clip, volume, seconds);
}

void AudioManager::StartPreview(const platform::AudioClip* clip, float volume, double seconds) {
    AudioSource* source = GetFreeAudioSource();
    if (AudioSource* primary = sfxAudioSource.Get())
        source->outputAudioMixerGroup = primary->outputAudioMixerGroup;
    source->pitch = 1;
    source->loop = false;
    source->volume = sfxVolume * volume;
    source->clip = clip;
    source->Play();
    StartTask(EndPreview(*source, seconds));
}

Routine AudioManager::EndPreview(AudioSource& source, double seconds) {
    constexpr double FADE = 0.05;
    Ref<AudioSource> target(&source);
    const float startVolume = source.volume;
    // For 2 seconds this waits 1.95, then fades: 0.025 s into the fade the factor is 1 - 0.025 /
    // 0.05 = 0.5. A length under 0.05 would make the wait negative, so it is held at 0.
    co_await platform::WaitSeconds{static_cast<float>(std::max(0.0, seconds - FADE))};
    for (double t = 0; t < FADE && target; t += platform::Time::DeltaTime()) {
        target->volume = startVolume * static_cast<float>(1 - t / FADE);
        co_await platform::WaitFrame{};
    }
    if (target) {
        target->Stop();
        target->clip = nullptr;
    }
}

void AudioManager::Update() {
    const double now = GetWorld().GameTime();
    for (std::size_t i = 0; i < due.size();) {
        // The tolerance lets a sound start in the tick that falls on its time even when rounding
        // puts that tick slightly early.
        if (now + platform::GAME_TIME_TOLERANCE < due[i].at) {
            ++i;
            continue;
        }
        const Due d = std::move(due[i]);
        // Removed before it is played, so that playing works from the local copy and not from an
        // element of due. i stays put because the next entry has moved into its slot.
        due.erase(due.begin() + static_cast<std::ptrdiff_t>(i));
        if (d.clip)
            StartPreview(d.clip, d.volume, d.seconds);
        else
            PlaySound(d.name, 1, 1);
    }
}

// Reuses the first idle source and grows the pool when there is none. Entries whose source has
// been destroyed are passed over but stay in the list.
AudioSource* AudioManager::GetFreeAudioSource() {
    for (const Ref<AudioSource>& source : sfxAudioSourcesList)
        if (source && !source->IsPlaying())
            return source.Get();
    return AddAudioSource();
}

AudioSource* AudioManager::AddAudioSource() {
    AudioSource* added = GetGameObject().AddComponent<AudioSource>();
    added->playOnAwake = false;
    sfxAudioSourcesList.emplace_back(added);
    return added;
}

void AudioManager::RemoveUnnecessarySfxAudioSources() {
    // Runs from the back, so that an erase does not shift entries still to be visited. The primary
    // effects source is kept; other live ones are stopped even in mid-sound, and entries whose
    // source is already gone are just erased.
    for (std::size_t i = sfxAudioSourcesList.size(); i-- > 0;) {
        AudioSource* source = sfxAudioSourcesList[i].Get();
        if (source && source == sfxAudioSource.Get())
            continue;
        if (source) {
            source->Stop();
            GetWorld().Destroy(source);
        }
        sfxAudioSourcesList.erase(sfxAudioSourcesList.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace quibblo
