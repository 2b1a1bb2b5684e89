#include "platform/audio/WavWriter.h"

#include <sndfile.h>

namespace platform {

bool WavWriter::Open(const std::string& path, int sampleRate, Encoding encoding) {
    Close();
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | (encoding == Encoding::PCM_16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        error = sf_strerror(nullptr);
        return false;
    }
    // Without this, samples at exactly full scale would wrap around in 16-bit output.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    error.clear();
    framesWritten = 0;
    return true;
}

void WavWriter::Write(const float* interleaved, std::int64_t frames) {
    if (file == nullptr || frames <= 0)
        return;
    framesWritten += sf_writef_float(file, interleaved, frames);
}

void WavWriter::Close() {
    if (file == nullptr)
        return;
    sf_close(file);
    file = nullptr;
}

}  // namespace platform
