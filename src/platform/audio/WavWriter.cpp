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
        lost = true;
        return false;
    }
    // Without this, samples at exactly full scale would wrap around in 16-bit output.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    error.clear();
    framesWritten = 0;
    lost = false;
    return true;
}

bool WavWriter::Write(const float* interleaved, std::int64_t frames) {
    if (file == nullptr || lost || frames <= 0)
        return true;
    const sf_count_t written = sf_writef_float(file, interleaved, frames);
    framesWritten += written;
    if (written == frames)
        return true;
    lost = true;
    error = sf_strerror(file);
    return false;
}

bool WavWriter::Close() {
    if (file == nullptr)
        return true;
    // The header's sizes are written here: a recording that cannot finish them is not a whole file.
    const int result = sf_close(file);
    file = nullptr;
    if (result == 0)
        return true;
    if (!lost)
        error = sf_error_number(result);
    lost = true;
    return false;
}

}  // namespace platform
