#pragma once
// One instruction from the main thread to the audio thread, carried out on its target sample. Plain data
// so that it travels through the lock-free ring by copy.
#include <cstdint>

namespace platform {

class AudioClip;

struct AudioCommand {
    enum class Type : std::uint8_t {
        START,             // voice, clip, group, value = volume, pitch, loop, startPosition
        STOP,              // voice: fades out over a ramp and ends
        SET_VOLUME,        // voice, value = linear volume, ramped over rampFrames (0: the mixer's own ramp)
        SET_PITCH,         // voice, pitch
        SET_GROUP_GAIN,    // group, value = gain in decibels, ramped
        SET_GROUP_PARENT,  // group, parent: places a group in the tree (and brings it into use)
        SET_OUTPUT_MUTE,   // value = 1 mutes the whole output, 0 restores it (ramped); voices play on
    };

    Type type = Type::STOP;
    bool loop = false;
    std::uint16_t voice = 0;
    std::uint16_t group = 0;
    std::int16_t parent = -1;
    /// SET_VOLUME: the frames the change slides over; 0 takes VoiceMixer::RAMP_FRAMES.
    std::uint16_t rampFrames = 0;
    float value = 0.0f;
    float pitch = 1.0f;
    /// The sample of the mix on which the command takes effect; one already past takes effect at once
    /// and is counted as late.
    std::int64_t targetSample = 0;
    const AudioClip* clip = nullptr;
    /// START: where in the clip the voice begins, in frames, 32.32 fixed point.
    std::uint64_t startPosition = 0;
};

/// What the audio thread tells the main thread back.
struct AudioMessage {
    enum class Type : std::uint8_t {
        VOICE_ENDED,    // the voice slot is free again
        CLIP_RELEASED,  // the voice no longer reads the clip
    };
    Type type = Type::VOICE_ENDED;
    std::uint16_t voice = 0;
    const AudioClip* clip = nullptr;
    /// The mix sample at which it happened.
    std::int64_t sample = 0;
};

}  // namespace platform
