#pragma once
// A sound decoded at the mixer's rate, ready for the voice mixer to read: in the file's own channel count
// (mono or stereo; the mixer plays a mono clip on both sides), as 32-bit float or, for a compact clip,
// 16-bit samples that the mixer scales as it reads them (half the memory: what a window plays from). Clips
// are made by the AudioClipCache (or AudioDecoder directly) and never change once they are marked ready.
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
    /// Frames; 0 for an empty clip (one that failed to load, or is not decoded yet: a decoder thread may be
    /// writing its samples, so they are not looked at before it is ready).
    std::int64_t Frames() const {
        if (!IsReady())
            return 0;
        const AudioClip* c = Resolve();
        return static_cast<std::int64_t>((c->samples.size() + c->compactSamples.size()) /
                                         static_cast<std::size_t>(c->channels));
    }
    /// Length in seconds at the mixer's rate.
    double Length() const { return SampleRate() > 0 ? static_cast<double>(Frames()) / SampleRate() : 0.0; }
    /// 1 or 2: the samples of a frame, interleaved left and right in a stereo clip.
    int Channels() const { return Resolve()->channels; }
    /// Float samples; null before the clip is ready, and for a compact clip.
    const float* Data() const {
        return IsReady() && !Resolve()->samples.empty() ? Resolve()->samples.data() : nullptr;
    }
    /// 16-bit samples of a compact clip (full scale 32768); null otherwise.
    const std::int16_t* CompactData() const {
        return IsReady() && !Resolve()->compactSamples.empty() ? Resolve()->compactSamples.data() : nullptr;
    }
    /// Bytes its samples hold in memory.
    std::size_t SampleBytes() const {
        const AudioClip* c = Resolve();
        return c->samples.capacity() * sizeof(float) + c->compactSamples.capacity() * sizeof(std::int16_t);
    }

    /// True once decoding has finished, with or without success. A clip that is not ready must not be
    /// handed to the mixer; its samples are still being written by a decoder thread.
    bool IsReady() const { return Resolve()->ready.load(std::memory_order_acquire); }
    /// Why the clip is empty, when decoding failed; empty otherwise (and before it is ready).
    const std::string& Error() const { return IsReady() ? Resolve()->error : NO_ERROR; }
    bool Failed() const { return IsReady() && !Error().empty(); }

    /// Fills the clip in code (tests, generated sounds): interleaved stereo at `rate`, marked ready.
    static void FillStereo(AudioClip& clip, std::vector<float> interleaved);
    /// The same with float samples of `channels` (1 or 2) channels, kept as 16-bit when `compact`.
    static void Fill(AudioClip& clip, int channels, std::vector<float> interleaved, bool compact);
    /// Whether a decoder should keep this clip's samples as 16-bit; set before decoding starts.
    bool StoresCompact() const { return compact; }
    void SetCompact(bool value) { compact = value; }

protected:
    /// A stand-in for `target`, as Alias makes (for a stand-in that does more).
    explicit AudioClip(const AudioClip* target) : target(target != nullptr ? target->Resolve() : nullptr) {}

private:
    static inline const std::string NO_ERROR;

    friend class AudioDecoder;
    friend class AudioClipCache;

    /// Hands the clip its samples (float, `channels` interleaved; kept as 16-bit when compact) and error, and
    /// marks it ready: the release store publishes them to whoever sees the clip as ready.
    void Publish(int channels, std::vector<float>&& interleaved, std::string&& error);

    const AudioClip* target = nullptr;
    std::string name;
    std::string filePath;
    int sampleRate = 0;
    int sourceRate = 0;
    int sourceChannels = 0;
    int channels = 2;
    bool compact = false;
    std::vector<float> samples;
    std::vector<std::int16_t> compactSamples;
    std::string error;
    std::atomic<bool> ready{false};
};

}  // namespace platform
