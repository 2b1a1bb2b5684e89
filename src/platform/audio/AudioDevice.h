#pragma once
// The SDL2 audio device: float32 stereo at the mixer's rate, pulling each buffer from a render function in
// SDL's audio thread.
#include <cstdint>
#include <string>

namespace platform {

class AudioDevice {
public:
    /// Called on SDL's audio thread for every buffer: fill `frames` interleaved stereo frames.
    using RenderFunction = void (*)(void* user, float* out, int frames);

    AudioDevice() = default;
    ~AudioDevice() { Close(); }
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// Opens the default output and starts it. False, with Error() set, when no device opens.
    bool Open(int sampleRate, int bufferFrames, RenderFunction render, void* user);
    bool IsOpen() const { return device != 0; }
    /// Stops the callback before anything it reads goes away.
    void Close();

    int BufferFrames() const { return obtainedFrames; }
    const std::string& Error() const { return error; }
    /// The name of SDL's audio driver in use ("pulseaudio", "dummy", ...).
    const std::string& DriverName() const { return driver; }

private:
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t device = 0;
    bool subsystemStarted = false;
    RenderFunction render = nullptr;
    void* user = nullptr;
    int obtainedFrames = 0;
    std::string error;
    std::string driver;
};

}  // namespace platform
