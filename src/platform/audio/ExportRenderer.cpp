/*
 * Turns blocks of float stereo into a sound file by way of a temporary one. Open creates the
 * temporary, attaches the encoder and, for WAV and FLAC, a second in-memory writer that rounds to
 * 16 bits. Write sends each block through that writer when there is one, or hands the encoder the
 * floats, as for Ogg. The first failure is kept in a string that stops later writes, and Finish
 * consults it to decide between renaming the temporary into place and deleting it.
 */
#include "platform/audio/ExportRenderer.h"

#include <fmt/format.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/services/DiskSync.h"
#include "platform/services/FileReplacer.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The rounding writer's bytes go straight into the renderer's buffer; it never reads or seeks back.
sf_count_t RoundingLength(void*) {
    // A length of 0 presents the target as a new, empty file.
    return 0;
}
sf_count_t RoundingSeek(sf_count_t offset, int, void*) {
    return offset;
}
sf_count_t RoundingRead(void*, sf_count_t, void*) {
    return 0;
}
sf_count_t RoundingTell(void*) {
    return 0;
}

int SoundFormat(ExportRenderer::Format format) {
    switch (format) {
        case ExportRenderer::Format::WAV:
            return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        case ExportRenderer::Format::FLAC:
            return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        case ExportRenderer::Format::OGG:
            return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    }
    return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

}  // namespace

// A renderer dropped before Finish deletes its temporary here; after a Finish the null file makes
// this a no-op.
ExportRenderer::~ExportRenderer() {
    std::string ignored;
    Finish(false, ignored);
}

std::optional<ExportRenderer::Format> ExportRenderer::FormatOf(const fs::path& p) {
    std::string ext = p.extension().string();
    // Taken as unsigned char because tolower is undefined for negative values, which bytes outside
    // ASCII can be where char is signed.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".wav")
        return Format::WAV;
    if (ext == ".flac")
        return Format::FLAC;
    if (ext == ".ogg")
        return Format::OGG;
    return std::nullopt;
}

bool ExportRenderer::Open(const fs::path& out, int sampleRate, const Tags& tags, std::string& error) {
    const std::optional<Format> wanted = FormatOf(out);
    if (!wanted) {
        error = fmt::format("{0}: a song is a .wav, .flac or .ogg file", out.string());
        return false;
    }
    format = *wanted;
    path = out;
    file = FileReplacer::CreateTemp(out, temp, error);
    if (!file)
        return false;
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SoundFormat(format);
    // SF_FALSE leaves the descriptor open when sf_close runs, since Finish still has to flush and
    // close the FILE around it.
    sound = sf_open_fd(fileno(file), SFM_WRITE, &info, SF_FALSE);
    if (!sound) {
        error = fmt::format("cannot write {0}: {1}", temp.string(), sf_strerror(nullptr));
        std::fclose(file);
        file = nullptr;
        fs::remove(temp);
        return false;
    }
    if (format == Format::OGG) {
        double quality = 0.6;
        sf_command(sound, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    }
    // Tags go in before the first sample: the Ogg and FLAC headers are written with it.
    const std::pair<int, const std::string*> strings[] = {{SF_STR_TITLE, &tags.title},
                                                          {SF_STR_ARTIST, &tags.artist},
                                                          {SF_STR_SOFTWARE, &tags.software},
                                                          {SF_STR_DATE, &tags.date}};
    for (const auto& [kind, value] : strings)
        if (!value->empty())
            sf_set_string(sound, kind, value->c_str());
    if (format != Format::OGG) {
        static SF_VIRTUAL_IO io{RoundingLength, RoundingSeek, RoundingRead,
                                [](const void* bytes, sf_count_t count, void* user) -> sf_count_t {
                                    auto* self = static_cast<ExportRenderer*>(user);
                                    // The count is in bytes: 1024 stereo frames are 4096 bytes,
                                    // 2048 shorts. libsndfile may deliver a block in several
                                    // calls, so each one appends at pcmFill.
                                    const auto shorts = static_cast<std::size_t>(count) / sizeof(short);
                                    if (self->pcm.size() < self->pcmFill + shorts)
                                        self->pcm.resize(self->pcmFill + shorts);
                                    std::memcpy(self->pcm.data() + self->pcmFill, bytes,
                                                shorts * sizeof(short));
                                    self->pcmFill += shorts;
                                    return count;
                                },
                                RoundingTell};
        SF_INFO raw{};
        raw.samplerate = sampleRate;
        raw.channels = 2;
        raw.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_CPU;
        // The callback finds the buffer through this pointer, so the renderer must stay at its
        // address while the writer is open.
        rounding = sf_open_virtual(&io, SFM_WRITE, &raw, this);
        // As the recorder does: without it a sample at full scale would wrap around.
        if (rounding)
            sf_command(rounding, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        pcm.reserve(2 * 4096);
    }
    sf_command(sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    framesWritten = 0;
    failure.clear();
    // No real percent equals -1, so 0% gets its line too.
    shownPercent = -1;
    return true;
}

void ExportRenderer::ToPcm16(const float* interleaved, std::int64_t frames) {
    // Each block overwrites the one before; pcm keeps its size, so pcmFill alone tells how much of
    // it is valid.
    pcmFill = 0;
    sf_writef_float(rounding, interleaved, frames);
}

void ExportRenderer::Fail(const std::string& reason) {
    // Keeps the first reason, so that an error met while closing does not hide the one that
    // spoiled the file.
    if (failure.empty())
        failure = reason;
}

void ExportRenderer::Write(const float* interleaved, std::int64_t frames) {
    if (!sound || !failure.empty() || frames <= 0)
        return;
    sf_count_t written = 0;
    if (rounding) {
        ToPcm16(interleaved, frames);
        // Two shorts a frame are due; with fewer, sf_writef_short below would read stale samples
        // or run past the buffer.
        if (pcmFill != static_cast<std::size_t>(frames) * 2) {
            Fail("the samples could not be rounded to 16 bits");
            return;
        }
        written = sf_writef_short(sound, pcm.data(), frames);
    } else {
        written = sf_writef_float(sound, interleaved, frames);
    }
    framesWritten += written;
    if (written != frames) {
        Fail(fmt::format("cannot write {0}: {1}", temp.string(), sf_strerror(sound)));
        return;
    }
    ReportProgress();
}

double ExportRenderer::Progress() const {
    if (expectedFrames <= 0)
        return 0;
    return std::clamp(static_cast<double>(framesWritten) / static_cast<double>(expectedFrames), 0.0, 1.0);
}

void ExportRenderer::ReportProgress() {
    // Cut down to a whole percent: 245,000 of 480,000 frames is 51.04, shown as 0.51. 100 is held
    // back for Finish, because the file is not in place until the rename.
    const int percent = static_cast<int>(Progress() * 100);
    if (!progressStream || percent == shownPercent || percent >= 100)
        return;
    shownPercent = percent;
    std::fprintf(progressStream, "progress %.2f\n", percent / 100.0);
    std::fflush(progressStream);
}

bool ExportRenderer::Finish(bool keep, std::string& error) {
    if (!file)
        return false;
    if (rounding)
        sf_close(rounding);
    rounding = nullptr;
    // The last of an Ogg stream and a WAV's sizes are written here: a file that cannot finish is not whole.
    const int closed = sf_close(sound);
    sound = nullptr;
    // The handle is gone after sf_close, so the text comes from the returned code.
    if (closed != 0)
        Fail(fmt::format("cannot finish {0}: {1}", temp.string(), sf_error_number(closed)));
    std::string reason;
    // Comes after sf_close, which writes the last bytes, and before fclose, which takes the file
    // away; skipped for a file about to be deleted.
    if (failure.empty() && keep && !DiskSync::FlushFile(file, reason))
        Fail(fmt::format("cannot flush {0}: {1}", temp.string(), reason));
    if (std::fclose(file) != 0)
        Fail(fmt::format("cannot close {0}: {1}", temp.string(), std::strerror(errno)));
    file = nullptr;
    // With keep false and no failure, error comes back empty along with the false result.
    if (!keep || !failure.empty()) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        error = failure;
        return false;
    }
    if (!FileReplacer::Commit(temp, path, reason)) {
        error = fmt::format("cannot put the song at {0}: {1}", path.string(), reason);
        return false;
    }
    if (progressStream) {
        std::fprintf(progressStream, "progress 1\n");
        std::fflush(progressStream);
    }
    return true;
}

}  // namespace platform
