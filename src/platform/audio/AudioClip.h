#pragma once
// A sound decoded to float stereo at the mixer's rate, ready for the voice mixer to read. Clips are made
// by the AudioClipCache (or AudioDecoder directly) and never change once they are marked ready.
// As an asset ("loops/Beat_01.ogg" in a template), the asset store holds a stand-in that forwards to the
// clip of the World's AudioEngine cache, so that each file is decoded once, in the background, whoever
// asks for it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Assets.h"

namespace platform {

class AudioClip : public Asset {
public:
    AudioClip() = default;
    AudioClip(std::string name, int sampleRate) : name(std::move(name)), sampleRate(sampleRate) {}
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// A stand-in that forwards everything to `target` (which must outlive it).
    static std::unique_ptr<AudioClip> Alias(const AudioClip* target);
    /// The clip that holds the samples: `this`, or the one a stand-in forwards to.
    const AudioClip* Resolve() const { return target != nullptr ? target : this; }

    /// The file's stem ("Beat_01" for "loops/Beat_01.ogg").
    const std::string& Name() const { return Resolve()->name; }
    /// The file the clip was read from; empty for a clip made in code.
    const std::string& Path() const { return Resolve()->filePath; }
    int SampleRate() const { return Resolve()->sampleRate; }
    /// The file's own rate and channel count, before the decoder made it stereo at the mixer's rate; 0 for
    /// a clip made in code, or one that is not decoded (the decoder thread writes them).
    int SourceRate() const { return IsReady() ? Resolve()->sourceRate : 0; }
    int SourceChannels() const { return IsReady() ? Resolve()->sourceChannels : 0; }
    /// Stereo frames; 0 for an empty clip (one that failed to load, or is not decoded yet: a decoder thread
    /// may be writing its samples, so they are not looked at before it is ready).
    std::int64_t Frames() const {
        return IsReady() ? static_cast<std::int64_t>(Resolve()->samples.size() / 2) : 0;
    }
    /// Length in seconds at the mixer's rate.
    double Length() const { return SampleRate() > 0 ? static_cast<double>(Frames()) / SampleRate() : 0.0; }
    /// Interleaved left/right samples; null before the clip is ready.
    const float* Data() const { return IsReady() ? Resolve()->samples.data() : nullptr; }

    /// True once decoding has finished, with or without success. A clip that is not ready must not be
    /// handed to the mixer; its samples are still being written by a decoder thread.
    bool IsReady() const { return Resolve()->ready.load(std::memory_order_acquire); }
    /// Why the clip is empty, when decoding failed; empty otherwise (and before it is ready).
    const std::string& Error() const { return IsReady() ? Resolve()->error : NO_ERROR; }
    bool Failed() const { return IsReady() && !Error().empty(); }

    /// Fills the clip in code (tests, generated sounds): interleaved stereo at `rate`, marked ready.
    static void FillStereo(AudioClip& clip, std::vector<float> interleaved);

private:
    static inline const std::string NO_ERROR;

    friend class AudioDecoder;
    friend class AudioClipCache;

    const AudioClip* target = nullptr;
    std::string name;
    std::string filePath;
    int sampleRate = 0;
    int sourceRate = 0;
    int sourceChannels = 0;
    std::vector<float> samples;
    std::string error;
    std::atomic<bool> ready{false};
};

}  // namespace platform
