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

    // Editor fields. Volume and pitch may be changed at any time and reach what is playing (volume
    // ramped, so a fade written frame by frame is smooth); the clip, the loop flag and the group apply
    // from the next Play.
    const AudioClip* clip = nullptr;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    const AudioMixerGroup* outputAudioMixerGroup = nullptr;

    /// Starts `clip` from its beginning (restarting it if it is already playing).
    void Play();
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
    void Listen(AudioEngine& engine);
    void BeforeAudioFlush(AudioEngine& engine) override;

    VoiceHandle voice;
    std::vector<OneShot> oneShots;
    float sentVolume = 1.0f;
    float sentPitch = 1.0f;
    AudioEngine* listeningTo = nullptr;
    bool warnedNoEngine = false;
};

}  // namespace platform
