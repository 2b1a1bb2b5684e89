#pragma once
// The "--audio-trace FILE" log of voice starts and stops: one line each, tab-separated, "SAMPLE\tstart\t
// OBJECT/PATH\tCLIP". Written on the main thread from the engine's own record of what it told the mixer,
// so that an offline run gives the same file every time.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

class AudioTrace {
public:
    AudioTrace() = default;
    ~AudioTrace() { Close(); }
    AudioTrace(const AudioTrace&) = delete;
    AudioTrace& operator=(const AudioTrace&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const { return file != nullptr; }
    void Start(std::int64_t sample, std::string_view objectPath, std::string_view clipName) {
        Line(sample, "start", objectPath, clipName);
    }
    void Stop(std::int64_t sample, std::string_view objectPath, std::string_view clipName) {
        Line(sample, "stop", objectPath, clipName);
    }
    void Flush();
    void Close();

private:
    void Line(std::int64_t sample, std::string_view what, std::string_view objectPath, std::string_view clip);

    std::FILE* file = nullptr;
};

}  // namespace platform
