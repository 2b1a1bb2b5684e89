#pragma once
// The audio-thread half of the sound engine: a fixed set of voices summed into a tree of groups, a soft
// limiter on the master, rendered buffer by buffer as float stereo. The main thread drives it only through
// Send and Receive; Render never locks, never allocates and never frees, so it is safe in a device
// callback.
#include <array>
#include <atomic>
#include <cstdint>

#include "platform/audio/AudioCommand.h"
#include "platform/audio/SpscRing.h"

namespace platform {

class VoiceMixer {
public:
    static constexpr int MAX_VOICES = 256;
    static constexpr int MAX_GROUPS = 32;
    /// The mixer renders at most this many frames between two looks at the command ring.
    static constexpr int MAX_BLOCK = 512;
    /// Every gain change (voice volume, group gain, stop) slides over this many frames, whatever the
    /// device's buffer size, so that the result is the same in a window and offline.
    static constexpr int RAMP_FRAMES = 256;
    static constexpr std::size_t COMMAND_CAPACITY = 8192;
    /// Each voice start yields at most two messages and a slot is reused only after its VOICE_ENDED has
    /// been read, so this can never fill.
    static constexpr std::size_t MESSAGE_CAPACITY = 2 * MAX_VOICES * 2;
    /// The master is group 0 and is always in use.
    static constexpr int MASTER_GROUP = 0;

    /// The limiter leaves everything below this level untouched (-2 dBFS).
    static constexpr float LIMITER_THRESHOLD = 0.794328235f;
    /// No sample leaves the limiter at or above this level (-1 dBFS): the decibel of headroom keeps the
    /// peaks between samples of a mix held at the ceiling below full scale too.
    static constexpr float LIMITER_CEILING = 0.891250938f;

    explicit VoiceMixer(int sampleRate = 48000);
    VoiceMixer(const VoiceMixer&) = delete;
    VoiceMixer& operator=(const VoiceMixer&) = delete;

    // Main thread.
    /// False when the command ring is full; the command is not sent.
    bool Send(const AudioCommand& command) { return commands.TryPush(command); }
    /// The next message from the audio thread, if any.
    bool Receive(AudioMessage& message);

    // Audio thread (or the main thread when rendering offline; never both).
    /// Renders `frames` interleaved stereo frames into `out`, carrying out each command on its sample.
    void Render(float* out, int frames);

    // Any thread.
    /// Frames rendered since the mixer was made: the sample clock of the mix.
    std::int64_t SamplePosition() const { return samplePosition.load(std::memory_order_acquire); }
    /// The end of the frames the device has asked for: past SamplePosition() while a Render is under way,
    /// since that Render has already read the commands it will carry out. A command for an earlier sample
    /// comes too late.
    std::int64_t PulledUpTo() const { return pulledUpTo.load(std::memory_order_acquire); }
    /// Commands that arrived after their target sample had been rendered: carried out at once, a start in
    /// phase (its clip begins where it would be by now).
    std::int64_t LateCommands() const { return lateCommands.load(std::memory_order_relaxed); }
    int SampleRate() const { return sampleRate; }
    /// Voices sounding at the end of the last Render.
    int ActiveVoices() const { return activeVoices.load(std::memory_order_relaxed); }

    /// 32.32 fixed-point position of `frames` frames.
    static constexpr std::uint64_t ToFixed(double frames) {
        return static_cast<std::uint64_t>(frames * 4294967296.0);
    }

private:
    struct Voice {
        const AudioClip* clip = nullptr;
        const float* data = nullptr;            // float samples, or
        const std::int16_t* compact = nullptr;  // 16-bit ones
        int channels = 2;
        std::int64_t frames = 0;
        std::uint64_t position = 0;   // 32.32 frames
        std::uint64_t increment = 0;  // 32.32 frames per output frame
        float gain = 0, gainStep = 0, gainTarget = 0;
        int rampLeft = 0;
        std::uint16_t group = 0;
        bool loop = false;
        bool stopping = false;
        bool active = false;
    };
    struct Group {
        std::int16_t parent = -1;  // as the main thread asked
        std::int16_t mixInto = 0;  // where it is summed: its parent, or the master while that is not in use
        bool used = false;
        float gain = 1, gainStep = 0, gainTarget = 1;
        int rampLeft = 0;
    };

    void Apply(const AudioCommand& command, std::int64_t now);
    /// A START command: the voice begins on its target sample, or where it would be by now when late.
    void StartVoice(const AudioCommand& command, std::int64_t now);
    void RenderBlock(float* out, int frames, std::int64_t blockStart);
    // Adds `frames` frames of the voice into `bus`; false when the voice has ended inside the block.
    bool MixVoice(Voice& voice, float* bus, int frames);
    // The same for one sample type and channel count.
    template <class Sample, int CHANNELS>
    static bool MixFrames(Voice& voice, const Sample* data, float* bus, int frames);
    void EndVoice(int index, std::int64_t sample);
    void RebuildGroupOrder();
    void Limit(float* out, int frames);
    // Scales the finished output by the mute gain (1 unless a mute is on or ramping).
    void ApplyOutputMute(float* out, int frames);

    int sampleRate;
    SpscRing<AudioCommand, COMMAND_CAPACITY> commands;
    SpscRing<AudioMessage, MESSAGE_CAPACITY> messages;

    std::array<Voice, MAX_VOICES> voices{};
    std::array<std::uint16_t, MAX_VOICES> activeList{};  // indices of active voices
    int activeCount = 0;
    std::array<Group, MAX_GROUPS> groups{};
    std::array<std::int8_t, MAX_GROUPS> groupOrder{};  // used groups apart from the master, children first
    int groupOrderCount = 0;
    alignas(64) std::array<std::array<float, MAX_BLOCK * 2>, MAX_GROUPS> buses{};

    // The output mute: a gain on everything, apart from the groups, so that the mixer's own volumes stay
    // as the game set them while the sound is off.
    float muteGain = 1.0f, muteStep = 0.0f, muteTarget = 1.0f;
    int muteRampLeft = 0;

    float limiterGain = 1.0f;
    float limiterAttack;
    float limiterRelease;

    std::atomic<std::int64_t> samplePosition{0};
    std::atomic<std::int64_t> pulledUpTo{0};
    std::atomic<std::int64_t> lateCommands{0};
    std::atomic<int> activeVoices{0};
};

}  // namespace platform
