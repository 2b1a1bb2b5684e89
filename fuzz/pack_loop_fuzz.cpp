// A stage pack's loops, of any channel count and in any format libsndfile writes, read as the pack
// checker reads them (in the mixer's layout, only the formats a pack takes): a loop of a format a pack
// does not take, or of more than two channels, is refused; one that is taken is stereo, a mono loop the
// same on both sides, and never longer than its limit. The first bytes choose the format, the channel
// count and the rate, the rest are the samples; an input that begins with 0xFF is a file as it stands.
#include <sndfile.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Holds.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoder.h"

namespace {

using fuzz::Holds;
using platform::AudioDecoder;

constexpr unsigned PACK_FORMATS =
    AudioDecoder::WAV | AudioDecoder::FLAC | AudioDecoder::OGG_VORBIS | AudioDecoder::OGG_OPUS;
constexpr double MAX_SECONDS = 5.0;

struct Written {
    int format;
    bool taken;  // one of a pack's formats
};
constexpr std::array<Written, 12> FORMATS = {{
    {SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
    {SF_FORMAT_WAV | SF_FORMAT_FLOAT, true},
    {SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, true},
    {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true},
    {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, true},
    {SF_FORMAT_OGG | SF_FORMAT_VORBIS, true},
    {SF_FORMAT_OGG | SF_FORMAT_OPUS, true},
    {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, false},
    {SF_FORMAT_CAF | SF_FORMAT_PCM_16, false},
    {SF_FORMAT_AU | SF_FORMAT_PCM_16, false},
    {SF_FORMAT_W64 | SF_FORMAT_PCM_16, false},
    {SF_FORMAT_WAV | SF_FORMAT_ULAW, true},
}};
constexpr std::array<int, 5> RATES = {48000, 44100, 22050, 8000, 96000};

// A growing file in memory, for libsndfile to write into.
struct Memory {
    std::vector<unsigned char> bytes;
    sf_count_t pos = 0;
};
sf_count_t Length(void* user) {
    return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes.size());
}
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<Memory*>(user);
    const sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? Length(user) : 0;
    if (base + offset < 0)
        return -1;
    m->pos = base + offset;
    return m->pos;
}
sf_count_t Read(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<Memory*>(user);
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, Length(user) - m->pos));
    if (n > 0)
        std::memcpy(ptr, m->bytes.data() + m->pos, static_cast<std::size_t>(n));
    m->pos += n;
    return n;
}
sf_count_t Write(const void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<Memory*>(user);
    if (m->pos + count > Length(user))
        m->bytes.resize(static_cast<std::size_t>(m->pos + count));
    std::memcpy(m->bytes.data() + m->pos, ptr, static_cast<std::size_t>(count));
    m->pos += count;
    return count;
}
sf_count_t Tell(void* user) {
    return static_cast<Memory*>(user)->pos;
}

// The samples of the input written as a file of `channels` channels at `rate`; empty when libsndfile
// will not write that format so.
std::vector<unsigned char> WriteFile(int format, int channels, int rate, const std::uint8_t* data,
                                     std::size_t size) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = rate;
    Memory memory;
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (file == nullptr)
        return {};
    const std::size_t frames = size / 2 / static_cast<std::size_t>(channels);
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto v = static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        samples[i] = static_cast<float>(v) / 32768.0f;
    }
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    return memory.bytes;
}

// What must hold of a loop read as a pack's; `taken` when the file is known to be of a pack's format.
void Check(const std::vector<unsigned char>& file, int writtenChannels, bool known, bool taken) {
    AudioDecoder::Options options;
    options.maxSeconds = MAX_SECONDS;
    options.stereo = true;
    options.formats = PACK_FORMATS;
    platform::AudioClip clip;
    const bool ok = AudioDecoder::DecodeMemory(file.data(), file.size(), "loop", 48000, clip, options);
    Holds(clip.IsReady());
    Holds(ok == clip.Error().empty());
    if (!ok) {
        Holds(clip.Frames() == 0);
        return;
    }
    Holds(!known || taken);
    Holds(!known || writtenChannels <= 2);
    Holds(clip.SourceChannels() >= 1 && clip.SourceChannels() <= 2);
    Holds(clip.Channels() == 2);
    Holds(clip.Length() <= MAX_SECONDS + 1.0);
    const float* s = clip.Data();
    for (std::int64_t i = 0; i < clip.Frames(); ++i) {
        Holds(std::isfinite(s[2 * i]) && std::fabs(s[2 * i]) <= 4.0f);
        Holds(std::isfinite(s[2 * i + 1]) && std::fabs(s[2 * i + 1]) <= 4.0f);
        if (clip.SourceChannels() == 1)
            Holds(s[2 * i] == s[2 * i + 1]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    if (data[0] == 0xFF) {
        Check(std::vector<unsigned char>(data + 1, data + size), 0, false, false);
        return 0;
    }
    const Written& written = FORMATS[data[0] % FORMATS.size()];
    const int channels = 1 + data[1] % 8;
    const int rate = RATES[data[2] % RATES.size()];
    // A few seconds of samples at most keeps each input quick.
    const std::size_t samples = std::min<std::size_t>(size - 3, 2 * 48000);
    const std::vector<unsigned char> file = WriteFile(written.format, channels, rate, data + 3, samples);
    if (!file.empty())
        Check(file, channels, true, written.taken);
    return 0;
}
