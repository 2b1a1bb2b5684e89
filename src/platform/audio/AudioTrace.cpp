#include "platform/audio/AudioTrace.h"

#include <fmt/format.h>

namespace platform {

bool AudioTrace::Open(const std::string& path) {
    Close();
    file = std::fopen(path.c_str(), "w");
    return file != nullptr;
}

void AudioTrace::Line(std::int64_t sample, std::string_view what, std::string_view objectPath,
                      std::string_view clip) {
    if (file == nullptr)
        return;
    fmt::print(file, "{}\t{}\t{}\t{}\n", sample, what, objectPath, clip);
}

void AudioTrace::Flush() {
    if (file != nullptr)
        std::fflush(file);
}

void AudioTrace::Close() {
    if (file == nullptr)
        return;
    std::fclose(file);
    file = nullptr;
}

}  // namespace platform
