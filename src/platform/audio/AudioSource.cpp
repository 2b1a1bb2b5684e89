/*
 * Plays clips through the World's AudioEngine: one main voice that each Play replaces, and a list
 * of one-shots that overlap it. A play copies the fields into a PlayRequest, remembers the values
 * it sent and registers the source as a tick listener. BeforeAudioFlush then compares the fields
 * with those remembered values and passes on only what changed. Stop, which disabling and
 * destroying also run, ends the main voice and the one-shots together.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixerGroup.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Reflector.h"

namespace platform {

PLATFORM_REGISTER_COMPONENT(AudioSource);

void AudioSource::Reflect(Reflector& r) {
    r.Field("clip", clip);
    r.Field("volume", volume);
    r.Field("mute", mute);
    r.Field("pitch", pitch);
    r.Field("loop", loop);
    r.Field("playOnAwake", playOnAwake);
    r.Field("outputAudioMixerGroup", outputAudioMixerGroup);
}

// Looked up afresh on each call. The flag limits the warning to one per source, and callers return
// on null.
AudioEngine* AudioSource::Engine() const {
    AudioEngine* engine = GetWorld().GetService<AudioEngine>();
    if (engine == nullptr && !warnedNoEngine) {
        const_cast<AudioSource*>(this)->warnedNoEngine = true;
        Log::Warning("AudioSource => no audio engine; \"" + GetGameObject().GetPath() + "\" stays silent",
                     this);
    }
    return engine;
}

void AudioSource::Awake() {
    if (playOnAwake && clip != nullptr)
        Play();
}

// Loop, skipFrames, keepsTime and objectPath keep their defaults here; the caller sets those it
// needs.
PlayRequest AudioSource::Request(const AudioClip* what, float gain) const {
    PlayRequest request;
    request.clip = what;
    request.volume = Audible(gain);
    request.pitch = pitch;
    request.group = outputAudioMixerGroup;
    return request;
}

// Repeated plays on the same engine register the source only once.
void AudioSource::Listen(AudioEngine& engine) {
    if (listeningTo == &engine)
        return;
    if (listeningTo != nullptr)
        listeningTo->RemoveTickListener(this);
    engine.AddTickListener(this);
    listeningTo = &engine;
}

void AudioSource::Play() {
    PlayFrom(0);
}

void AudioSource::PlayFrom(std::int64_t skipFrames) {
    AudioEngine* engine = Engine();
    if (engine == nullptr)
        return;
    // Stopped before the clip check, so playing with a null clip still silences the previous
    // sound.
    engine->Stop(voice);
    voice = {};
    if (clip == nullptr)
        return;
    PlayRequest request = Request(clip, volume);
    request.loop = loop;
    request.skipFrames = skipFrames;
    // objectPath is only a view of this string, so it is declared outside the if to outlive the
    // engine's Play call.
    std::string path;
    if (engine->IsTracing()) {
        path = GetGameObject().GetPath();
        request.objectPath = path;
    }
    voice = engine->Play(request);
    // The request already carries these values; remembering them keeps the next flush from sending
    // them again.
    sentVolume = Audible(volume);
    sentMute = mute;
    sentPitch = pitch;
    Listen(*engine);
}

void AudioSource::PlayOneShot(const AudioClip* oneShotClip, float volumeScale) {
    AudioEngine* engine = Engine();
    if (engine == nullptr || oneShotClip == nullptr)
        return;
    // Finished shots are dropped here, so the list does not grow with every shot ever played.
    std::erase_if(oneShots, [&](const OneShot& s) { return !engine->IsPlaying(s.voice); });
    PlayRequest request = Request(oneShotClip, volume * volumeScale);
    request.keepsTime = false;  // fired and forgotten: no mix's rhythm follows it
    std::string path;
    if (engine->IsTracing()) {
        path = GetGameObject().GetPath();
        request.objectPath = path;
    }
    const VoiceHandle shot = engine->Play(request);
    // With all voices busy the handle is invalid and the shot is not kept. The scale is stored
    // because later volume changes need it.
    if (shot)
        oneShots.push_back(OneShot{shot, volumeScale});
    sentVolume = Audible(volume);
    sentMute = mute;
    sentPitch = pitch;
    Listen(*engine);
}

void AudioSource::Stop() {
    AudioEngine* engine = GetWorld().GetService<AudioEngine>();
    if (engine == nullptr)
        return;
    engine->Stop(voice);
    voice = {};
    for (const OneShot& s : oneShots)
        engine->Stop(s.voice);
    oneShots.clear();
}

bool AudioSource::IsPlaying() const {
    const AudioEngine* engine = GetWorld().GetService<AudioEngine>();
    if (engine == nullptr)
        return false;
    if (engine->IsPlaying(voice))
        return true;
    return std::any_of(oneShots.begin(), oneShots.end(),
                       [&](const OneShot& s) { return engine->IsPlaying(s.voice); });
}

void AudioSource::BeforeAudioFlush(AudioEngine& engine) {
    // Fields written directly (a fade sets `volume` every frame) reach the voices here, once a tick.
    // A voice played this tick has not been sent yet and takes the value as its starting volume.
    if (Audible(volume) != sentVolume) {
        // A ramp of 0 selects the mixer's usual one; only a mute change gets its own length,
        // converted to frames.
        const int ramp =
            mute != sentMute ? static_cast<int>(std::lround(MUTE_RAMP_SECONDS * engine.SampleRate())) : 0;
        engine.SetVolume(voice, Audible(volume), ramp);
        // With volume 0.5 and a scale of 0.4, an unmuted shot gets 0.2.
        for (const OneShot& s : oneShots)
            engine.SetVolume(s.voice, Audible(volume * s.scale), ramp);
        sentVolume = Audible(volume);
    }
    // Updated even when the audible volume did not change, or a later plain volume change would
    // take the mute ramp.
    sentMute = mute;
    if (pitch != sentPitch) {
        engine.SetPitch(voice, pitch);
        for (const OneShot& s : oneShots)
            engine.SetPitch(s.voice, pitch);
        sentPitch = pitch;
    }
}

// The handles are gone afterwards, so sound returns only with a new play; the listener stays
// registered.
void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    // Only through the live service: an engine already taken out of the World is not touched.
    AudioEngine* engine = GetWorld().GetService<AudioEngine>();
    // The engine holds a plain pointer to the source, which must be removed before the source
    // goes.
    if (engine != nullptr && engine == listeningTo)
        engine->RemoveTickListener(this);
    listeningTo = nullptr;
}

}  // namespace platform
