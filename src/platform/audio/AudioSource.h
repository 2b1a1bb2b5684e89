#pragma once
// A sound player on a game object: a clip with its volume, pitch, loop flag and output group, started
// from the beginning with Play, one-off sounds layered on top with PlayOneShot. Plays through the World's
// AudioEngine service, on the sample of the tick in which it is asked to.
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/core/Component.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {

class AudioClip;
class AudioMixerGroup;

class AudioSource : public Component, private AudioEngine::TickListener {
public:
    PLATFORM_COMPONENT(AudioSource)

    /// How long a change of `mute` takes to silence the source or bring it back: short enough to be heard
    /// as at once, long enough not to click.
    static constexpr float MUTE_RAMP_SECONDS = 0.02f;

    // Editor fields. Volume, mute and pitch may be changed at any time and reach what is playing (volume
    // ramped, so a fade written frame by frame is smooth); the clip, the loop flag and the group apply
    // from the next Play.
    const AudioClip* clip = nullptr;
    float volume = 1.0f;
    /// Silences the source while it keeps playing (in time, ready to be heard again). Only the state at
    /// the end of a tick counts: a sound started in the tick that mutes it starts silent.
    bool mute = false;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    const AudioMixerGroup* outputAudioMixerGroup = nullptr;

    /// Starts `clip` from its beginning (restarting it if it is already playing).
    void Play();
    /// Starts `clip` `skipFrames` frames in, as if it had been started that many samples earlier.
    void PlayFrom(std::int64_t skipFrames);
    /// Stops the clip and every one-shot sound of this source.
    void Stop();
    /// Plays `oneShotClip` once over whatever plays, at volume × volumeScale; the source's clip is kept.
    void PlayOneShot(const AudioClip* oneShotClip, float volumeScale = 1.0f);
    /// True from Play (or PlayOneShot) until the sound has played to its end or Stop: the same in every
    /// run, because it follows the tick clock and the clip's length, not the audio thread.
    bool IsPlaying() const;

    void Reflect(Reflector& r) override;

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct OneShot {
        VoiceHandle voice;
        float scale;
    };

    AudioEngine* Engine() const;
    PlayRequest Request(const AudioClip* what, float gain) const;
    /// What the voices are sent for a volume: nothing while muted.
    float Audible(float gain) const { return mute ? 0.0f : gain; }
    void Listen(AudioEngine& engine);
    void BeforeAudioFlush(AudioEngine& engine) override;

    VoiceHandle voice;
    std::vector<OneShot> oneShots;
    float sentVolume = 1.0f;  // as sent to the voices, mute included
    bool sentMute = false;
    float sentPitch = 1.0f;
    AudioEngine* listeningTo = nullptr;
    bool warnedNoEngine = false;
};

}  // namespace platform
