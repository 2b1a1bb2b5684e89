#pragma once
// MouthSync: opens a singing performer's mouth with the loudness of the loop it is singing. Each loop
// comes with an envelope made at build time from the rendered audio (60 values a second); every frame
// the component finds which of the performer's two sources is playing and how far into its clip the
// listener is (the engine's output latency and the player's calibration behind the mix), and shows the open
// mouth, stretched by the loudness, or the closed one.
//
// Also here: Envelope, the asset that holds one loop's envelope (a "*.env.json" file next to the clip):
//     {"frameRate":60,"sampleRate":48000,"loopSamples":460800,"values":[0.000,0.412,...]}
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Assets.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class AudioSource;
class Image;
}  // namespace platform

namespace quibblo {

/// How far a singer's mouth is open over one loop: one value in [0, 1] per frame of 1/frameRate s.
class Envelope : public platform::Asset {
public:
    float frameRate = 60;
    int sampleRate = 48000;
    /// The loop's length in samples at sampleRate.
    std::int64_t loopSamples = 0;
    std::vector<float> values;

    /// The value of the frame that holds the moment `seconds` into the loop; 0 before the loop starts
    /// and after its last frame (the clip has finished).
    float ValueAt(double seconds) const;
    /// The loop's length in seconds.
    double Length() const { return sampleRate > 0 ? static_cast<double>(loopSamples) / sampleRate : 0.0; }

    /// Reads an envelope from its text; file names it in the error line. Null after an error line.
    static std::unique_ptr<Envelope> Parse(const std::string& text, const std::string& file);
    static std::unique_ptr<Envelope> LoadFile(const std::string& fullPath, platform::Assets& assets);
};

class MouthSync : public platform::Component {
public:
    PLATFORM_COMPONENT(MouthSync)

    /// The envelopes of loop 1 and loop 2, followed while audioSource_1 and audioSource_2 play.
    const Envelope* envelope_1 = nullptr;
    const Envelope* envelope_2 = nullptr;
    platform::Ref<platform::AudioSource> audioSource_1;
    platform::Ref<platform::AudioSource> audioSource_2;
    /// Shown while the loudness is above the threshold, stretched vertically by it; the closed mouth
    /// is shown otherwise.
    platform::Ref<platform::Image> mouthOpen;
    platform::Ref<platform::Image> mouthClosed;
    /// Loudness (envelope value times the source's volume) above which the mouth opens.
    float threshold = 0.2f;
    /// The open mouth's vertical scale just above the threshold; it reaches 1 at full loudness.
    float minOpenScale = 0.55f;

    /// The loudness shown on the last frame, in [0, 1].
    float Loudness() const { return loudness; }
    /// Whether the open mouth was shown on the last frame.
    bool IsOpen() const { return open; }

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    void Update() override;

private:
    // One source as followed from the game's side: the voice's handle is the source's own, so the
    // position in the clip is counted here, from the frame on which the source was seen to start.
    struct Tracked {
        bool wasPlaying = false;
        double elapsed = 0;
    };

    /// The loudness heard from one source now; moves its clip position on by dt.
    static float Track(Tracked& tracked, const platform::AudioSource* source, const Envelope* envelope,
                       float dt, double latency);
    void Show(float value);

    Tracked tracked[2];
    float loudness = 0;
    bool open = false;
};

}  // namespace quibblo
