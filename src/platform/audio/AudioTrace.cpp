/*
 * Writes tab-separated lines to a stdio file and turns itself off at the first failure. A null
 * file means closed, and Line, Flush and Close then do nothing, so a caller may use them without
 * asking IsOpen.
 */
#include "platform/audio/AudioTrace.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Log.h"

namespace platform {

bool AudioTrace::Open(const std::string& path_) {
    Close();
    path = path_;
    file = std::fopen(path.c_str(), "w");
    // A loss from an earlier trace is forgotten once a new file opens.
    lost = file == nullptr;
    return file != nullptr;
}

void AudioTrace::Line(std::int64_t sample, std::string_view what, std::string_view objectPath,
                      std::string_view clip) {
    if (file == nullptr)
        return;
    // fmt::print would throw on a failed write, and the trace is written inside the frame loop.
    fmt::memory_buffer line;
    fmt::format_to(std::back_inserter(line), "{}\t{}\t{}\t{}\n", sample, what, objectPath, clip);
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size())
        Fail();
}

void AudioTrace::Flush() {
    if (file != nullptr && std::fflush(file) != 0)
        Fail();
}

void AudioTrace::Close() {
    if (file == nullptr)
        return;
    // Closing writes out what stdio still buffers, so a full disk may show only here.
    const bool failed = std::fclose(file) != 0;
    file = nullptr;
    if (failed) {
        lost = true;
        Log::Error("AudioEngine => cannot write the audio trace \"{0}\": {1}", path, std::strerror(errno));
    }
}

void AudioTrace::Fail() {
    // Saved first, because fclose may change errno before the message is built.
    const int error = errno;
    std::fclose(file);
    file = nullptr;
    lost = true;
    Log::Error("AudioEngine => cannot write the audio trace \"{0}\": {1}", path, std::strerror(error));
}

}  // namespace platform
