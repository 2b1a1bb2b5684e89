#pragma once
// The audio device: float32 stereo at the mixer's rate, pulling each buffer from a render function on an
// audio thread. SDL2's on the desktop; in a browser page, the page's own (WebAudioOutput).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class WebAudioOutput;

class AudioDevice {
public:
    /// Called on the audio thread for every buffer: fill `frames` interleaved stereo frames.
    using RenderFunction = void (*)(void* user, float* out, int frames);

    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// Opens the default output and starts it. False, with Error() set, when no device opens.
    bool Open(int sampleRate, int bufferFrames, RenderFunction render, void* user);
    bool IsOpen() const { return device != 0; }
    /// Opens the device again with buffers of `bufferFrames` (SDL's only), the same render function pulling
    /// them, started at once or held until Resume(); false, with Error() set, when it no longer opens (then
    /// it is closed).
    bool Reopen(int bufferFrames, bool start = true);
    /// Starts a device opened again with start false.
    void Resume();
    /// The buffer size the default output would pick itself: what SDL reports for it, or 1024 frames where
    /// it reports none.
    static int OwnBufferFrames(int sampleRate);
    /// Stops the callback before anything it reads goes away.
    void Close();

    /// The frames between the mixer's render and the speaker: SDL's buffer, or the page's queue.
    int BufferFrames() const { return obtainedFrames.load(std::memory_order_relaxed); }
    /// The frames the device has played since it opened, where it counts them itself (a browser page's
    /// worklet does); -1 where it does not (SDL's: the engine counts the frames pulled). One reader thread.
    std::int64_t PlayedFrames() const;
    const std::string& Error() const { return error; }
    /// The name of the audio driver in use ("pulseaudio", "dummy", "audio-worklet", ...).
    const std::string& DriverName() const { return driver; }

private:
    static void Callback(void* self, std::uint8_t* stream, int bytes);
    bool OpenSdl(int bufferFrames, bool start);

    std::uint32_t device = 0;
    bool subsystemStarted = false;
    RenderFunction render = nullptr;
    void* user = nullptr;
    int rate = 48000;
    std::atomic<int> obtainedFrames{0};  // read by the clock on any thread
    std::string error;
    std::string driver;
#ifdef __EMSCRIPTEN__
    std::unique_ptr<WebAudioOutput> page;  // the browser's output
#endif
};

}  // namespace platform
