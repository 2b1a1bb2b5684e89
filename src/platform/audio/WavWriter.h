#pragma once
// Writes float stereo frames to a WAV file as they are rendered: the game's "--record FILE.wav".
#include <cstdint>
#include <string>

struct sf_private_tag;

namespace platform {

class WavWriter {
public:
    enum class Encoding { PCM_16, FLOAT_32 };

    WavWriter() = default;
    ~WavWriter() { Close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    /// Creates (or truncates) the file. False, with Error() set, when it cannot be written.
    bool Open(const std::string& path, int sampleRate, Encoding encoding = Encoding::PCM_16);
    bool IsOpen() const { return file != nullptr; }
    /// Appends interleaved stereo frames. False, with Error() set, the first time the file does not take
    /// them all (a full disk); the recording takes nothing more after that.
    bool Write(const float* interleaved, std::int64_t frames);
    /// Finishes the header; also done by the destructor. False, with Error() set, when that fails.
    bool Close();
    /// True once frames were lost: the file could not be written, or not finished.
    bool Lost() const { return lost; }

    std::int64_t FramesWritten() const { return framesWritten; }
    const std::string& Error() const { return error; }

private:
    sf_private_tag* file = nullptr;
    std::int64_t framesWritten = 0;
    std::string error;
    bool lost = false;
};

}  // namespace platform
