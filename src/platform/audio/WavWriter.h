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
    /// Appends interleaved stereo frames.
    void Write(const float* interleaved, std::int64_t frames);
    /// Finishes the header; also done by the destructor.
    void Close();

    std::int64_t FramesWritten() const { return framesWritten; }
    const std::string& Error() const { return error; }

private:
    sf_private_tag* file = nullptr;
    std::int64_t framesWritten = 0;
    std::string error;
};

}  // namespace platform
