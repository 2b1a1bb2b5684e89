#pragma once
// The "--audio-trace FILE" log of voice starts and stops: one line each, tab-separated, "SAMPLE\tstart\t
// OBJECT/PATH\tCLIP". Written on the main thread from the engine's own record of what it told the mixer,
// so that an offline run gives the same file every time.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// A line the file does not take (a full disk) ends the trace: one error line names the file, and Lost()
// tells the program that an output it was asked for is incomplete.
class AudioTrace {
public:
    AudioTrace() = default;
    ~AudioTrace() { Close(); }
    AudioTrace(const AudioTrace&) = delete;
    AudioTrace& operator=(const AudioTrace&) = delete;

    /// False when the file cannot be made; the caller says so, and Lost() is true from then on.
    bool Open(const std::string& path);
    bool IsOpen() const { return file != nullptr; }
    /// True when the file could not be made, or a line of it could not be written.
    bool Lost() const { return lost; }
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
    /// Closes the file after a failed write, with its one error line.
    void Fail();

    std::string path;
    std::FILE* file = nullptr;
    bool lost = false;
};

}  // namespace platform
