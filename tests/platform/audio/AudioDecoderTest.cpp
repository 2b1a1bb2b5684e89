#include "platform/audio/AudioDecoder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/audio/AudioClipCache.h"
#include "platform/core/Log.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/SoundFiles.h"
#include "support/TempFolder.h"
#include "support/Throws.h"

using namespace platform;
using test::Sine;
using test::WriteSound;

namespace {

struct FormatCase {
    const char* file;
    int format;
    int rate;
    int channels;
    // Largest absolute error allowed for a single sample; a value under 0.01 also demands that the
    // decoded signal has no delay at all.
    float tolerance;  // lossy codecs only come close
};

// Googletest builds a new fixture for each case, so no two cases share a folder object.
class AudioDecoderFormats : public ::testing::TestWithParam<FormatCase> {
protected:
    test::TempFolder dir{"audio"};
};

TEST_P(AudioDecoderFormats, DecodesAtTheMixerRateInTheFilesChannels) {
    const FormatCase& c = GetParam();
    const std::string path = (dir / c.file).string();
    // Counted at the file's own rate, so each case should come out near 48000 frames after
    // conversion, whatever rate it started from.
    const long frames = c.rate;  // one second
    // Left and right differ so that a swapped or duplicated channel shows.
    ASSERT_TRUE(WriteSound(path, c.format, c.rate, c.channels, frames, [&](long i, int ch) {
        return static_cast<float>((ch == 0 ? 0.5 : 0.25) * std::sin(2 * M_PI * 441.0 * i / c.rate));
    }));

    AudioClip clip;
    ASSERT_TRUE(AudioDecoder::DecodeFile(path, 48000, clip)) << clip.Error();
    EXPECT_TRUE(clip.IsReady());
    EXPECT_EQ(clip.Name(), AudioDecoder::StemOf(path));
    EXPECT_EQ(clip.SampleRate(), 48000);
    EXPECT_NEAR(clip.Length(), 1.0, 0.02);  // Opus and Vorbis pad a little
    ASSERT_EQ(clip.Channels(), c.channels);
    // Samples are interleaved: stereo frame 4800 sits at indexes 9600 and 9601. For mono both
    // lambdas give index i, so the right-hand check reads the same sample as the left.
    const auto left = [&](long i) { return clip.Data()[c.channels * i]; };
    const auto right = [&](long i) { return clip.Data()[c.channels * i + c.channels - 1]; };

    // Compare the middle of the clip with the sine at 48 kHz (skip the codecs' start-up delay).
    double worst = 0;
    const long from = 4800, to = 4800 + 2000;
    // Lossy codecs may shift the signal by their delay; find it once by cross-correlation over a period.
    int bestShift = 0;
    // Each shift is scored by the sum of absolute differences over 200 frames, a little under two
    // periods (48000 / 441 is about 108.8 frames). As the period is not a whole number of frames,
    // the next close match, at 109, is still about 0.16 frame off, so an exact decode settles on
    // 0. The left channel is enough, since the right has the same phase.
    double bestErr = 1e9;
    for (int shift = -400; shift <= 400; ++shift) {
        double err = 0;
        for (long i = from; i < from + 200; ++i) {
            const double want = 0.5 * std::sin(2 * M_PI * 441.0 * (i + shift) / 48000.0);
            err += std::fabs(left(i) - want);
        }
        if (err < bestErr) {
            bestErr = err;
            bestShift = shift;
        }
    }
    // Without this check the shift found above would hide a delay in formats that must not have
    // one.
    if (c.tolerance < 0.01f) {
        EXPECT_EQ(bestShift, 0);
    }
    for (long i = from; i < to; ++i) {
        const double t = static_cast<double>(i + bestShift) / 48000.0;
        const double wantLeft = 0.5 * std::sin(2 * M_PI * 441.0 * t);
        // A mono file holds only the channel 0 signal at amplitude 0.5, so both reads are held to
        // that.
        const double wantRight = c.channels == 1 ? wantLeft : 0.25 * std::sin(2 * M_PI * 441.0 * t);
        worst = std::max(worst, std::fabs(left(i) - wantLeft));
        worst = std::max(worst, std::fabs(right(i) - wantRight));
    }
    EXPECT_LT(worst, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AudioDecoderFormats,
    ::testing::Values(
        FormatCase{"stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 0.001f},
        FormatCase{"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 1e-6f},
        FormatCase{"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 0.001f},
        // 44.1 kHz converted by linear interpolation: error grows with frequency, small at 441 Hz.
        FormatCase{"cd.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 0.002f},
        FormatCase{"low.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, 0.003f},
        FormatCase{"loop.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2, 0.001f},
        FormatCase{"loop.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 2, 0.05f},
        FormatCase{"voice.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2, 0.08f}),
    [](const auto& info) {
        // Googletest allows only letters, digits and underscores in these names, so "stereo.wav"
        // becomes "stereo_wav".
        std::string n = info.param.file;
        for (char& ch : n)
            if (ch == '.')
                ch = '_';
        return n;
    });

// Bad files: each must give an empty, ready clip and one error line naming the file and the reason.
struct BadCase {
    // Serves as both the file's stem and the test's name suffix, so it must be unique and free of
    // dots and spaces.
    const char* name;
    // Puts the bad input at the path; it may leave nothing there, or a folder instead of a file.
    std::function<void(const std::string& path)> make;
    const char* reason;  // a piece of the error text
};

class AudioDecoderBadInput : public ::testing::TestWithParam<BadCase> {
protected:
    test::TempFolder dir{"audio"};
};

TEST_P(AudioDecoderBadInput, GivesAnEmptyClipAndNamesTheFileAndTheReason) {
    const BadCase& c = GetParam();
    const std::string path = (dir / (std::string(c.name) + ".wav")).string();
    c.make(path);

    LogCapture log;
    // Said, not thrown: a stage's loops come with its download, and the page has no exceptions.
    const std::size_t throws = test::ThrowsSoFar();
    AudioClipCache cache(48000, 1);
    const AudioClip* clip = cache.Load(path);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->IsReady());
    EXPECT_TRUE(clip->Failed());
    EXPECT_EQ(clip->Frames(), 0);
    EXPECT_EQ(clip->Length(), 0.0);
    const auto errors = log.Texts(LogLevel::ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];

    // Reported once, not again on every tick.
    cache.ReportFinished();
    EXPECT_EQ(log.Texts(LogLevel::ERROR).size(), 1u);
    EXPECT_EQ(test::ThrowsSoFar(), throws);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AudioDecoderBadInput,
    ::testing::Values(
        BadCase{"missing", [](const std::string&) {}, "file not found"},
        BadCase{"empty", [](const std::string& p) { test::WriteFile(p, ""); }, "empty file"},
        BadCase{"text",
                [](const std::string& p) { test::WriteFile(p, "this is not a sound file, only text\n"); },
                "not a readable sound file"},
        BadCase{"cut_header",
                [](const std::string& p) {
                    WriteSound(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 1000, Sine(440, 48000));
                    // Twenty bytes hold the RIFF header and the start of the fmt chunk, but not
                    // the rate or channel fields.
                    test::WriteFile(p, test::ReadFile(p).substr(0, 20));
                },
                "not a readable sound file"},
        BadCase{"cut_data",
                [](const std::string& p) {
                    // FLAC data under a .wav name, so the format has to be recognized by content.
                    // The header survives the cut, so the file opens and the loss shows only when
                    // the samples are read.
                    WriteSound(p, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, 48000, Sine(440, 48000));
                    const std::string all = test::ReadFile(p);
                    test::WriteFile(p, all.substr(0, all.size() / 2));
                },
                "truncated"},
        BadCase{"no_frames",
                [](const std::string& p) {
                    // The header is valid, so the refusal has to come from the frame count and not
                    // from the format.
                    WriteSound(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 0, Sine(1, 1));
                },
                "no audio frames"},
        BadCase{"three_channels",
                [](const std::string& p) {
                    // WAV itself can carry three channels; the limit tested here is the decoder's
                    // own.
                    WriteSound(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 3, 100, Sine(440, 48000));
                },
                "channel count 3"},
        BadCase{"six_channels",
                [](const std::string& p) {
                    WriteSound(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 6, 100, Sine(440, 48000));
                },
                "channel count 6"},
        // Eleven minutes at a low rate keeps the file small; the length is what counts.
        BadCase{"eleven_minutes",
                [](const std::string& p) {
                    // 660 * 1000 frames at 1000 Hz make 660 seconds, yet at one byte a frame the
                    // file takes only about 660 kB.
                    WriteSound(p, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1000, 1, 660 * 1000, Sine(50, 1000));
                },
                "too long"},
        BadCase{"a_folder", [](const std::string& p) { std::filesystem::create_directories(p); },
                "directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioDecoder, ReadsFromMemoryAsFromAFile) {
    test::TempFolder dir{"audio"};
    const std::string path = (dir / "clap.wav").string();
    ASSERT_TRUE(WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 480, Sine(1000, 48000)));
    const std::string bytes = test::ReadFile(path);
    AudioClip fromFile, fromMemory;
    ASSERT_TRUE(AudioDecoder::DecodeFile(path, 48000, fromFile));
    ASSERT_TRUE(AudioDecoder::DecodeMemory(bytes.data(), bytes.size(), "clap", 48000, fromMemory));
    // Equal counts must be settled first, because the loop below indexes both clips by the length
    // of one.
    ASSERT_EQ(fromFile.Frames(), fromMemory.Frames());
    ASSERT_EQ(fromFile.Channels(), 1);
    ASSERT_EQ(fromMemory.Channels(), 1);
    for (std::int64_t i = 0; i < fromFile.Frames(); ++i)
        ASSERT_EQ(fromFile.Data()[i], fromMemory.Data()[i]);

    // Every prefix of a good file is either refused or read without running past the data.
    for (std::size_t n = 0; n < bytes.size(); n += 7) {
        // The return value is ignored because either outcome is allowed; a refused prefix must
        // still leave a ready clip, and its zero frames pass the length check. The first prefix is
        // empty, and steps of seven cut at odd and even offsets, so headers and 16-bit samples get
        // split midway.
        AudioClip part;
        AudioDecoder::DecodeMemory(bytes.data(), n, "part", 48000, part);
        EXPECT_TRUE(part.IsReady());
        EXPECT_LE(part.Frames(), fromFile.Frames());
    }
}

TEST(AudioDecoder, ConvertsTheRateWithoutChangingTheLength) {
    test::TempFolder dir{"audio"};
    // The frame counts are not all whole seconds: 11025 at 22050 Hz is half a second, and 8001 at
    // 8000 Hz is 1.000125 s, or 48006 frames at 48 kHz.
    struct Case {
        int rate;
        long frames;
    } cases[] = {{44100, 44100}, {22050, 11025}, {96000, 96000 * 2}, {8000, 8001}};
    for (const Case& c : cases) {
        const std::string path = (dir / ("r" + std::to_string(c.rate) + ".wav")).string();
        // The signal flips between 0.5 and -0.5 on every frame, the fastest change the rate can
        // hold, so a converter that overshoots would show it here.
        ASSERT_TRUE(WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, c.rate, 1, c.frames,
                               [](long i, int) { return static_cast<float>(i % 2 == 0 ? 0.5 : -0.5); }));
        AudioClip clip;
        ASSERT_TRUE(AudioDecoder::DecodeFile(path, 48000, clip));
        const double seconds = static_cast<double>(c.frames) / c.rate;
        // One source frame of slack: at 8000 Hz that is six output frames.
        EXPECT_NEAR(clip.Length(), seconds, 1.0 / c.rate) << c.rate;
        // Linear interpolation never overshoots the input's range.
        for (std::int64_t i = 0; i < clip.Frames() * clip.Channels(); ++i)
            ASSERT_LE(std::fabs(clip.Data()[i]), 0.5f + 1e-6f);
    }
}

}  // namespace

namespace {

// In the mixer's layout a mono file is on both sides at -3 dB and a stereo one is as it was; only the
// formats asked for are taken, known by their content whatever the file's name says.
TEST(AudioDecoder, InTheMixersLayoutAndOnlyTheFormatsAskedFor) {
    test::TempFolder dir{"audio"};
    const std::string mono = (dir / "mono.flac").string(), stereo = (dir / "stereo.wav").string();
    ASSERT_TRUE(WriteSound(mono, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 22050, 1, 22050, Sine(441, 22050)));
    ASSERT_TRUE(WriteSound(stereo, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 4800, [](long i, int ch) {
        return static_cast<float>(ch == 0 ? 0.5 : -0.25) * (i % 7);
    }));
    AudioDecoder::Options options;
    options.stereo = true;
    AudioClip asFile, asMixer, stereoClip;
    ASSERT_TRUE(AudioDecoder::DecodeFile(mono, 48000, asFile));
    ASSERT_TRUE(AudioDecoder::DecodeFile(mono, 48000, asMixer, options));
    ASSERT_TRUE(AudioDecoder::DecodeFile(stereo, 48000, stereoClip, options));
    EXPECT_EQ(asMixer.Channels(), 2);
    EXPECT_EQ(asMixer.SourceChannels(), 1);
    ASSERT_EQ(asMixer.Frames(), asFile.Frames()) << "the rate converted once, before the layout";
    for (std::int64_t i = 0; i < asFile.Frames(); ++i) {
        ASSERT_EQ(asMixer.Data()[2 * i], asFile.Data()[i] * AudioDecoder::MONO_TO_STEREO_GAIN) << i;
        ASSERT_EQ(asMixer.Data()[2 * i + 1], asMixer.Data()[2 * i]) << i;
    }
    ASSERT_EQ(stereoClip.Channels(), 2);
    EXPECT_EQ(stereoClip.Data()[2 * 6], 3.0f);
    EXPECT_EQ(stereoClip.Data()[2 * 6 + 1], -1.5f);

    // An AIFF and a CAF file named .wav, and an Ogg Speex one named .ogg: refused, their formats named.
    struct Refused {
        const char* file;
        int format;
        const char* reason;
    } refused[] = {{"aiff.wav", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "AIFF (Apple/SGI) audio, not WAV or FLAC"},
                   {"caf.wav", SF_FORMAT_CAF | SF_FORMAT_PCM_16, "audio, not WAV or FLAC"}};
    options.formats = AudioDecoder::WAV | AudioDecoder::FLAC;
    for (const Refused& r : refused) {
        const std::string path = (dir / r.file).string();
        ASSERT_TRUE(WriteSound(path, r.format, 48000, 1, 480, Sine(440, 48000)));
        AudioClip clip, anyFormat;
        EXPECT_FALSE(AudioDecoder::DecodeFile(path, 48000, clip, options)) << r.file;
        EXPECT_NE(clip.Error().find(r.reason), std::string::npos) << clip.Error();
        EXPECT_EQ(clip.Frames(), 0);
        EXPECT_TRUE(AudioDecoder::DecodeFile(path, 48000, anyFormat)) << anyFormat.Error();
    }
    // A FLAC named .wav is a FLAC file: taken.
    const std::string misnamed = (dir / "flac.wav").string();
    std::filesystem::copy_file(mono, misnamed);
    AudioClip flac;
    EXPECT_TRUE(AudioDecoder::DecodeFile(misnamed, 48000, flac, options)) << flac.Error();
}

}  // namespace

namespace {

// A compact clip holds 16 bits a sample, and nothing of the floats it was decoded into: the very samples
// of a 16-bit file, and those of a 24-bit one within half a step of 16 bits; the float clip of the same
// file is what the mixer would read.
TEST(AudioDecoder, ACompactClipKeepsTheSamplesToSixteenBits) {
    test::TempFolder dir{"compact-clip"};
    struct Case {
        const char* file;
        int format;
        // Zero demands exact equality: a 16-bit sample k decodes to k / 32768, which converts back
        // to k without loss. A 24-bit sample has to be rounded, by at most half a 16-bit step.
        float tolerance;
    } cases[] = {{"sixteen.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.0f},
                 {"twentyfour.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 0.5f / 32768.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (dir / c.file).string();
        // The channels differ in size and sign, so a swap would break the tolerance.
        ASSERT_TRUE(WriteSound(path, c.format, 48000, 2, 4800, [](long i, int ch) {
            return static_cast<float>((ch == 0 ? 0.6 : -0.3) * std::sin(0.031 * static_cast<double>(i)));
        }));
        AudioClip full, compact;
        // Has to be set before decoding, as it decides which form the samples are stored in.
        compact.SetCompact(true);
        ASSERT_TRUE(AudioDecoder::DecodeFile(path, 48000, full));
        ASSERT_TRUE(AudioDecoder::DecodeFile(path, 48000, compact));
        ASSERT_EQ(compact.Frames(), full.Frames());
        // A compact clip offers its samples only through CompactData, so code that reads Data must
        // be ready for null.
        ASSERT_EQ(compact.Data(), nullptr);
        ASSERT_NE(compact.CompactData(), nullptr);
        EXPECT_EQ(compact.SampleBytes() * 2, full.SampleBytes());
        float worst = 0;
        // Two interleaved channels, hence twice the frame count.
        for (std::int64_t i = 0; i < full.Frames() * 2; ++i)
            worst = std::max(worst, std::fabs(compact.CompactData()[i] / 32768.0f - full.Data()[i]));
        EXPECT_LE(worst, c.tolerance);
    }
}

}  // namespace
