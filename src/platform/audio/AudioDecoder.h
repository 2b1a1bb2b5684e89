#pragma once
// Reads sound files (WAV, FLAC, Ogg Vorbis, Opus and whatever else libsndfile reads) into AudioClips:
// float stereo at the mixer's rate, mono duplicated to both sides, other rates converted by linear
// interpolation. Never throws and never logs (it runs on decoder threads); a failure leaves an empty,
// ready clip whose Error() says why.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace platform {

class AudioDecoder {
public:
    /// Files longer than this are refused: nothing the game ships is that long, and decoding one would
    /// hold hundreds of megabytes.
    static constexpr double MAX_SECONDS = 600.0;
    static constexpr int MAX_CHANNELS = 2;

    /// Decodes the file at `path` into a fresh `clip` (name = the file's stem, path = `path`, rate =
    /// mixRate) and marks it ready. True on success; false with clip.Error() set and no samples otherwise.
    static bool DecodeFile(const std::string& path, int mixRate, AudioClip& clip,
                           double maxSeconds = MAX_SECONDS);
    /// The same into a clip that others hold already (the cache's, whose name, path and rate the main
    /// thread reads while a worker decodes it): writes only its samples and error, at its own rate, marks it
    /// ready and touches it no more.
    static bool Decode(const std::string& path, AudioClip& clip, double maxSeconds = MAX_SECONDS);
    /// The same from bytes in memory; `name` only names the clip.
    static bool DecodeMemory(const void* data, std::size_t size, const std::string& name, int mixRate,
                             AudioClip& clip, double maxSeconds = MAX_SECONDS);

    /// "Beat_01" for "a/b/Beat_01.ogg".
    static std::string StemOf(const std::string& path);

private:
    /// Hands the clip its samples and error and marks it ready; error.empty(), read before the clip is out.
    static bool Publish(AudioClip& clip, std::vector<float>&& samples, std::string&& error);
};

}  // namespace platform
