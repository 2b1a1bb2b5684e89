#pragma once
// ExportRenderer: the sound of a run written to a sound file, which is how a mix becomes a song. It is the
// offline engine's output tap: every block the engine renders comes here, faster than real time, and is
// written with libsndfile as WAV or FLAC (16-bit) or Ogg Vorbis, tagged with a title and the game's name.
// The 16-bit samples are rounded by libsndfile exactly as "--record" rounds them, so a WAV or a FLAC holds
// the very samples of a recording of the same run.
//
// The file is written beside its place (NAME.XXXXXXXX.tmp, a new file of its own) and renamed there only
// when the run went to its end: a failure, a full disk or a kill never leaves half a song under the name.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"

struct sf_private_tag;

namespace platform {

class ExportRenderer : public AudioEngine::OutputTap {
public:
    enum class Format { WAV, FLAC, OGG };
    struct Tags {
        std::string title;
        std::string artist;
        std::string software;
        std::string date;
    };

    ExportRenderer() = default;
    ~ExportRenderer();
    ExportRenderer(const ExportRenderer&) = delete;
    ExportRenderer& operator=(const ExportRenderer&) = delete;

    /// The format a file name asks for: ".wav", ".flac" or ".ogg", in any case; nothing for any other.
    static std::optional<Format> FormatOf(const std::filesystem::path& path);

    /// Starts the file beside `path`; false, with the reason in error, when it cannot be written there.
    bool Open(const std::filesystem::path& path, int sampleRate, const Tags& tags, std::string& error);
    /// From the engine: appends interleaved stereo frames. After the first failed write it takes nothing
    /// more and Finish keeps nothing.
    void Write(const float* interleaved, std::int64_t frames) override;
    /// Ends the file: renamed into place when keep is true and every frame was written, else removed.
    /// False, with the reason in error, when nothing is kept though keep asked for it.
    bool Finish(bool keep, std::string& error);

    /// How many frames the run will render, for the progress; 0 when unknown.
    void SetExpectedFrames(std::int64_t frames) { expectedFrames = frames; }
    /// Written frames over expected ones, 0 to 1.
    double Progress() const;
    /// Lines "progress 0.42" on this stream each time the progress moves on by a percent (and "progress 1"
    /// when the file is kept), for a program that shows it; null for none.
    void SetProgressStream(std::FILE* stream) { progressStream = stream; }

    const std::filesystem::path& Path() const { return path; }
    std::int64_t FramesWritten() const { return framesWritten; }

private:
    /// libsndfile's rounding of float to 16-bit samples, the one WAV files get.
    void ToPcm16(const float* interleaved, std::int64_t frames);
    void Fail(const std::string& reason);
    void ReportProgress();

    std::filesystem::path path;
    std::filesystem::path temp;
    Format format = Format::WAV;
    std::FILE* file = nullptr;
    sf_private_tag* sound = nullptr;
    sf_private_tag* rounding = nullptr;  // a RAW 16-bit writer whose bytes land in `pcm`
    std::vector<short> pcm;
    std::size_t pcmFill = 0;
    std::int64_t framesWritten = 0;
    std::int64_t expectedFrames = 0;
    std::FILE* progressStream = nullptr;
    int shownPercent = -1;
    std::string failure;
};

}  // namespace platform
