/*
 * Turns a sound file or a block of bytes into float samples at the clip's rate through libsndfile
 * and hands them to an AudioClip. Both ways in open a SNDFILE, note the source's rate and channels
 * in the clip, and let DecodeOpen check the header, read, clean and convert. Both end in Publish,
 * whether that worked or not, so the clip always gets either samples or a reason. The error string
 * carries the outcome: empty means success, so a step that fails has to fill it, and DecodeOpen's
 * bool is not looked at.
 */
#include "platform/audio/AudioDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Read position over a block of memory, for libsndfile's virtual I/O.
struct MemoryFile {
    const unsigned char* data;
    sf_count_t size;
    sf_count_t pos;
};

sf_count_t MemLength(void* user) {
    return static_cast<MemoryFile*>(user)->size;
}
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_CUR ? f->pos : (whence == SEEK_END ? f->size : 0);
    sf_count_t target = base + offset;
    // The end itself is a valid position, one past it is not; a refused seek leaves pos alone.
    // With size 100, offset -10 from SEEK_END lands on 90.
    if (target < 0 || target > f->size)
        return -1;
    f->pos = target;
    return f->pos;
}
sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    // Reads what is left at most: at pos 90 of 100 a request for 4096 gives 10 bytes, the next one
    // 0. The inner max keeps the upper bound from falling below 0, which std::clamp requires.
    sf_count_t n = std::clamp<sf_count_t>(f->size - f->pos, 0, std::max<sf_count_t>(count, 0));
    if (n > 0)
        std::memcpy(ptr, f->data + f->pos, static_cast<std::size_t>(n));
    f->pos += n;
    return n;
}
// Fills the write slot of SF_VIRTUAL_IO; the memory is only ever opened with SFM_READ.
sf_count_t MemWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t MemTell(void* user) {
    return static_cast<MemoryFile*>(user)->pos;
}

struct SndFileCloser {
    // unique_ptr calls this only for a non-null handle, on every way out of the decoding block, an
    // exception included.
    void operator()(SNDFILE* f) const { sf_close(f); }
};

// Linear interpolation from `fromRate` to `toRate`, `channels` interleaved.
std::vector<float> Resample(const std::vector<float>& in, int channels, int fromRate, int toRate) {
    const auto ch = static_cast<std::int64_t>(channels);
    const std::int64_t inFrames = static_cast<std::int64_t>(in.size()) / ch;
    // Without this the frame count below could come out as -1 and turn into a huge size.
    if (inFrames == 0)
        return {};
    // Source frames per output frame. From 24000 to 48000 the step is 0.5, so 3 frames in give
    // floor(2 / 0.5) + 1 = 5 out, at source positions 0, 0.5, 1, 1.5 and 2.
    const double step = static_cast<double>(fromRate) / toRate;
    const auto outFrames = static_cast<std::int64_t>(std::floor((inFrames - 1) / step)) + 1;
    std::vector<float> out(static_cast<std::size_t>(outFrames * ch));
    for (std::int64_t i = 0; i < outFrames; ++i) {
        // Multiplied afresh for each frame rather than summed up, so that rounding does not pile
        // up over a long file.
        const double src = i * step;
        const auto i0 = std::min<std::int64_t>(static_cast<std::int64_t>(src), inFrames - 1);
        // The last source frame has no successor and blends with itself instead of reading past
        // the end.
        const std::int64_t i1 = std::min<std::int64_t>(i0 + 1, inFrames - 1);
        const auto t = static_cast<float>(src - static_cast<double>(i0));
        for (std::int64_t c = 0; c < ch; ++c) {
            const float a = in[static_cast<std::size_t>(i0 * ch + c)];
            const float b = in[static_cast<std::size_t>(i1 * ch + c)];
            out[static_cast<std::size_t>(i * ch + c)] = a + (b - a) * t;
        }
    }
    return out;
}

// The Format of a libsndfile format; 0 for one that has none.
unsigned FormatOf(int sndfileFormat) {
    const int major = sndfileFormat & SF_FORMAT_TYPEMASK, codec = sndfileFormat & SF_FORMAT_SUBMASK;
    if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX)
        return AudioDecoder::WAV;
    if (major == SF_FORMAT_FLAC)
        return AudioDecoder::FLAC;
    if (major == SF_FORMAT_OGG && codec == SF_FORMAT_VORBIS)
        return AudioDecoder::OGG_VORBIS;
    if (major == SF_FORMAT_OGG && codec == SF_FORMAT_OPUS)
        return AudioDecoder::OGG_OPUS;
    // Zero shares no bit with a mask, so a caller with a list of formats refuses such a file. It
    // shares none with ANY_FORMAT either, which is why DecodeOpen tests for that value first.
    return 0;
}

// libsndfile's own name of a major format or a codec; empty when it has none.
std::string SndfileName(int format) {
    SF_FORMAT_INFO info{};
    info.format = format;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || info.name == nullptr)
        return "";
    return info.name;
}

// Stereo from mono, each side at MONO_TO_STEREO_GAIN.
std::vector<float> MonoToStereo(const std::vector<float>& mono) {
    std::vector<float> stereo(mono.size() * 2);
    for (std::size_t i = 0; i < mono.size(); ++i)
        stereo[2 * i] = stereo[2 * i + 1] = mono[i] * AudioDecoder::MONO_TO_STEREO_GAIN;
    return stereo;
}

// Decodes an open file into samples; false with the reason in error on bad input. Nothing is thrown: a
// stage's loops come with its download, and the page is built without exceptions.
bool DecodeOpen(SNDFILE* file, const SF_INFO& info, int mixRate, const AudioDecoder::Options& options,
                std::vector<float>& out, std::string& error) {
    // What the file is comes from its content, as libsndfile found it on opening: its readers of the
    // formats a caller does not take read no further than the header.
    if (options.formats != AudioDecoder::ANY_FORMAT && (FormatOf(info.format) & options.formats) == 0) {
        {
            // Reads like "FLAC audio, not WAV or Ogg Vorbis".
            error = AudioDecoder::FormatName(info.format) + " audio, not " +
                    AudioDecoder::FormatNames(options.formats);
            return false;
        }
    }
    const double maxSeconds = options.maxSeconds;
    // Resample divides by the channel count and by a step made from the sample rate, so neither
    // may get past these checks as zero.
    if (info.channels < 1) {
        error = "no audio channels";
        return false;
    }
    if (info.channels > AudioDecoder::MAX_CHANNELS) {
        {
            error = "unsupported channel count " + std::to_string(info.channels) + " (mono or stereo only)";
            return false;
        }
    }
    if (info.samplerate <= 0 || info.samplerate > 384000) {
        {
            error = "unsupported sample rate " + std::to_string(info.samplerate);
            return false;
        }
    }
    // The limit in the file's own frames, before any rate conversion: 600 s at 44100 Hz are
    // 26460000 frames.
    const double maxFramesD = maxSeconds * info.samplerate;
    const auto maxFrames = static_cast<sf_count_t>(maxFramesD);
    // A count of SF_COUNT_MAX is let through as an unknown length; the running total in the read
    // loop enforces the limit for it.
    if (info.frames > maxFrames && info.frames != SF_COUNT_MAX) {
        {
            error = "too long (" + std::to_string(info.frames / info.samplerate) + " s, the limit is " +
                    std::to_string(static_cast<int>(maxSeconds)) + " s)";
            return false;
        }
    }

    // Read in blocks rather than trusting the header's frame count, which a damaged file can overstate.
    const int channels = info.channels;
    std::vector<float> samples;
    // Only a count within the limit is reserved, so a header cannot ask for more memory than the
    // longest accepted file would take.
    if (info.frames > 0 && info.frames <= maxFrames)
        samples.reserve(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(channels));
    std::vector<float> block(4096 * static_cast<std::size_t>(channels));
    sf_count_t total = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(file, block.data(), 4096);
        if (got <= 0)
            break;
        total += got;
        // Checked before the block is appended, so samples never grows beyond the limit even when
        // the header gave a smaller count.
        if (total > maxFrames) {
            {
                error = "too long (more than " + std::to_string(static_cast<int>(maxSeconds)) + " s)";
                return false;
            }
        }
        for (std::size_t i = 0; i < static_cast<std::size_t>(got * channels); ++i) {
            // Damaged float data can hold NaN or huge values; they would poison the whole mix.
            const float v = block[i];
            // isfinite has to come first, as std::clamp would pass a NaN through. Infinity becomes
            // silence too, not 4; finite peaks above 1.0 are kept up to 4.
            samples.push_back(std::isfinite(v) ? std::clamp(v, -4.0f, 4.0f) : 0.0f);
        }
    }
    // A read of 0 frames means the end or a failure, and only sf_error tells which. It is asked
    // before the empty check so that damage in the very first block is reported as such.
    if (sf_error(file) != SF_ERR_NO_ERROR) {
        {
            error =
                "truncated or damaged after " + std::to_string(total) + " frames (" + sf_strerror(file) + ")";
            return false;
        }
    }
    if (total == 0) {
        error = "no audio frames";
        return false;
    }
    // Catches a file that ends early without libsndfile reporting an error, for example 30000
    // frames read where the header says 48000.
    if (info.frames != SF_COUNT_MAX && total < info.frames) {
        {
            error = "truncated (read " + std::to_string(total) + " of " + std::to_string(info.frames) +
                    " frames)";
            return false;
        }
    }
    // Runs while the samples are still in the file's own channel layout, which is what `channels`
    // describes; the stereo copy comes after it.
    if (info.samplerate != mixRate)
        samples = Resample(samples, channels, info.samplerate, mixRate);
    if (options.stereo && channels == 1)
        samples = MonoToStereo(samples);
    // The only write to out, so a failed decode leaves the caller's vector as it was.
    out = std::move(samples);
    return true;
}

}  // namespace

std::string AudioDecoder::StemOf(const std::string& path) {
    // Only the last extension goes: "kick.v2.wav" gives "kick.v2".
    return std::filesystem::path(path).stem().string();
}

std::string AudioDecoder::FormatName(int sndfileFormat) {
    switch (FormatOf(sndfileFormat)) {
        case WAV:
            return "WAV";
        case FLAC:
            return "FLAC";
        case OGG_VORBIS:
            return "Ogg Vorbis";
        case OGG_OPUS:
            return "Ogg Opus";
        default:
            break;
    }
    const int major = sndfileFormat & SF_FORMAT_TYPEMASK;
    std::string name = SndfileName(major);
    if (name.empty())
        name = "an unknown format";
    // The container's name alone would not say why an Ogg file was refused, so the codec is named
    // as well.
    if (major == SF_FORMAT_OGG) {
        const std::string codec = SndfileName(sndfileFormat & SF_FORMAT_SUBMASK);
        name = "Ogg " + (codec.empty() ? std::string("of an unknown codec") : codec);
    }
    return name;
}

std::string AudioDecoder::FormatNames(unsigned formats) {
    std::vector<std::string> names;
    using Known = std::pair<unsigned, int>;
    // Each bit is paired with a libsndfile format that FormatOf maps back to it, so the wording
    // stays in FormatName alone.
    for (const auto& [format, sndfile] : {Known{WAV, SF_FORMAT_WAV}, Known{FLAC, SF_FORMAT_FLAC},
                                          Known{OGG_VORBIS, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                                          Known{OGG_OPUS, SF_FORMAT_OGG | SF_FORMAT_OPUS}})
        if ((formats & format) != 0)
            names.push_back(FormatName(sndfile));
    std::string text;
    // Three names join as "WAV, FLAC or Ogg Vorbis", two as "WAV or FLAC"; an empty mask gives an
    // empty text.
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

// The overloads with maxSeconds leave the other options at their defaults: any format, and mono
// stays mono.
bool AudioDecoder::DecodeFile(const std::string& path, int mixRate, AudioClip& clip, double maxSeconds) {
    Options options;
    options.maxSeconds = maxSeconds;
    return DecodeFile(path, mixRate, clip, options);
}

bool AudioDecoder::DecodeFile(const std::string& path, int mixRate, AudioClip& clip, const Options& options) {
    // These fields are written without a lock, so no other thread may hold the clip yet. The rate
    // must be set before Decode, which reads it from the clip.
    clip.name = StemOf(path);
    clip.filePath = path;
    clip.sampleRate = mixRate;
    return Decode(path, clip, options);
}

bool AudioDecoder::Decode(const std::string& path, AudioClip& clip, double maxSeconds) {
    Options options;
    options.maxSeconds = maxSeconds;
    return Decode(path, clip, options);
}

bool AudioDecoder::Decode(const std::string& path, AudioClip& clip, const Options& options) {
    const int mixRate = clip.sampleRate;
    std::string error;
    std::vector<float> samples;
    // Said, not thrown (the page has no exceptions); only running out of memory is caught, on the desktop.
    try {
        std::error_code ec;
        SF_INFO info{};
        std::unique_ptr<SNDFILE, SndFileCloser> file;
        // The error_code overloads report instead of throwing. If the size can't be read, the
        // chain goes on to sf_open, whose message then explains the failure. The file is opened in
        // the last condition, so it stays null whenever an earlier test has set the error.
        if (!std::filesystem::exists(path, ec))
            error = "file not found";
        else if (std::filesystem::is_directory(path, ec))
            error = "is a directory";
        else if (std::filesystem::file_size(path, ec) == 0 && !ec)
            error = "empty file";
        else if (file.reset(sf_open(path.c_str(), SFM_READ, &info)); !file)
            error = std::string("not a readable sound file: ") + sf_strerror(nullptr);
        if (file) {
            // Set before Publish, which takes the channel count of a clip not asked for in stereo
            // from here.
            clip.sourceRate = info.samplerate;
            clip.sourceChannels = info.channels;
            DecodeOpen(file.get(), info, mixRate, options, samples, error);
        }
    } catch (const std::bad_alloc&) {
        // The file is already closed here by unwinding, and the clip is still published, so
        // whoever waits for it gets a ready clip with an error.
        error = "out of memory";
    }
    return Publish(clip, std::move(samples), std::move(error), options.stereo);
}

bool AudioDecoder::DecodeMemory(const void* data, std::size_t size, const std::string& name, int mixRate,
                                AudioClip& clip, double maxSeconds) {
    Options options;
    options.maxSeconds = maxSeconds;
    return DecodeMemory(data, size, name, mixRate, clip, options);
}

bool AudioDecoder::DecodeMemory(const void* data, std::size_t size, const std::string& name, int mixRate,
                                AudioClip& clip, const Options& options) {
    clip.name = name;
    clip.sampleRate = mixRate;
    std::string error;
    std::vector<float> samples;
    // Said, not thrown (the page has no exceptions); only running out of memory is caught, on the desktop.
    try {
        // The bytes are read in place, so data must stay valid until the call returns. mem and io
        // are declared before file so that they outlive it: libsndfile calls back into them for as
        // long as it is open.
        MemoryFile mem{static_cast<const unsigned char*>(data), static_cast<sf_count_t>(size), 0};
        SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
        SF_INFO info{};
        std::unique_ptr<SNDFILE, SndFileCloser> file;
        if (size == 0)
            error = "empty file";
        else if (file.reset(sf_open_virtual(&io, SFM_READ, &info, &mem)); !file)
            error = std::string("not a readable sound file: ") + sf_strerror(nullptr);
        if (file) {
            clip.sourceRate = info.samplerate;
            clip.sourceChannels = info.channels;
            DecodeOpen(file.get(), info, mixRate, options, samples, error);
        }
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    return Publish(clip, std::move(samples), std::move(error), options.stereo);
}

bool AudioDecoder::Publish(AudioClip& clip, std::vector<float>&& samples, std::string&& error, bool stereo) {
    // Kept in a local because error is moved away below, and the result is returned without
    // reading the clip again.
    const bool ok = error.empty();
    if (!ok)
        samples.clear();
    // A failed clip is published as stereo, since sourceChannels may then hold a refused count
    // such as 6, or may not have been set by this decode.
    clip.Publish(ok && !stereo ? clip.sourceChannels : 2, std::move(samples), std::move(error));
    return ok;
}

}  // namespace platform
