#pragma once
// Reads sound files (WAV, FLAC, Ogg Vorbis, Opus and whatever else libsndfile reads) into AudioClips:
// float at the mixer's rate, other rates converted by linear interpolation; a mono file stays mono (the
// mixer plays it on both sides) unless the clip is asked for in the mixer's own layout, stereo, where it
// goes to both sides at -3 dB. A file's format is what libsndfile finds in its content, never its name;
// a caller that takes only some formats refuses the rest before a sample is read. Never throws and never
// logs (it runs on decoder threads); a failure leaves an empty, ready clip whose Error() says why.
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
    /// A mono file's gain on each side of a stereo clip: half its power each, so that it is as loud as
    /// the file.
    static constexpr float MONO_TO_STEREO_GAIN = 0.70710678f;

    /// Formats by their content, to say which a caller takes.
    enum Format : unsigned {
        WAV = 1u << 0,  // RIFF WAVE, plain or extensible
        FLAC = 1u << 1,
        OGG_VORBIS = 1u << 2,
        OGG_OPUS = 1u << 3,
        ANY_FORMAT = ~0u,  // whatever libsndfile reads
    };
    struct Options {
        /// Longer files are refused.
        double maxSeconds = MAX_SECONDS;
        /// The clip in the mixer's layout: stereo, a mono file on both sides at MONO_TO_STEREO_GAIN.
        bool stereo = false;
        /// Formats (a mask of Format) taken; any other is refused, named, before its samples are read.
        unsigned formats = ANY_FORMAT;
    };

    /// Decodes the file at `path` into a fresh `clip` (name = the file's stem, path = `path`, rate =
    /// mixRate) and marks it ready. True on success; false with clip.Error() set and no samples otherwise.
    static bool DecodeFile(const std::string& path, int mixRate, AudioClip& clip,
                           double maxSeconds = MAX_SECONDS);
    static bool DecodeFile(const std::string& path, int mixRate, AudioClip& clip, const Options& options);
    /// The same into a clip that others hold already (the cache's, whose name, path and rate the main
    /// thread reads while a worker decodes it): writes only its samples and error, at its own rate, marks it
    /// ready and touches it no more.
    static bool Decode(const std::string& path, AudioClip& clip, double maxSeconds = MAX_SECONDS);
    static bool Decode(const std::string& path, AudioClip& clip, const Options& options);
    /// The same from bytes in memory; `name` only names the clip.
    static bool DecodeMemory(const void* data, std::size_t size, const std::string& name, int mixRate,
                             AudioClip& clip, double maxSeconds = MAX_SECONDS);
    static bool DecodeMemory(const void* data, std::size_t size, const std::string& name, int mixRate,
                             AudioClip& clip, const Options& options);

    /// The name of a libsndfile format (SF_INFO::format): "WAV", "FLAC", "Ogg Vorbis", "Ogg Opus", or
    /// libsndfile's own name for the others ("AIFF (Apple/SGI)").
    static std::string FormatName(int sndfileFormat);
    /// The formats of a mask, for a reader: "WAV, FLAC, Ogg Vorbis or Ogg Opus".
    static std::string FormatNames(unsigned formats);

    /// "Beat_01" for "a/b/Beat_01.ogg".
    static std::string StemOf(const std::string& path);

private:
    /// Hands the clip its samples (in stereo, or in the file's channels) and error and marks it ready;
    /// error.empty(), read before the clip is out.
    static bool Publish(AudioClip& clip, std::vector<float>&& samples, std::string&& error, bool stereo);
};

}  // namespace platform
