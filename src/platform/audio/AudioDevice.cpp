/*
 * Opens the default sound output and lets it pull float stereo buffers from one render function,
 * through SDL or, in an Emscripten build, through WebAudioOutput. Open stores the function, its
 * argument and the rate before OpenSdl starts the device, because the callback can run on another
 * thread from then on; Reopen relies on the same fields. A non-zero device marks an open output,
 * and Close sets it back to zero.
 */
#include "platform/audio/AudioDevice.h"

#include <SDL.h>

#include <cstring>

#include "platform/web/WebAudioOutput.h"

namespace platform {

AudioDevice::AudioDevice() = default;

AudioDevice::~AudioDevice() {
    Close();
}

bool AudioDevice::Open(int sampleRate, int bufferFrames, RenderFunction renderFunction, void* userData) {
    Close();
#ifdef __EMSCRIPTEN__
    // SDL's web audio runs on the page's main thread; the page's AudioWorklet plays on its own.
    page = std::make_unique<WebAudioOutput>();
    if (!page->Open(sampleRate, bufferFrames, renderFunction, userData)) {
        error = page->Error();
        page.reset();
        return false;
    }
    // Not an SDL id, only a non-zero mark for IsOpen; Close clears it along with the page, before
    // its SDL branch could take it for one.
    device = 1;
    obtainedFrames.store(page->QueueFrames(), std::memory_order_relaxed);
    driver = "audio-worklet";
    return true;
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Set as soon as SDL's audio is up, so that the Close after a failed OpenSdl gives it back
    // exactly once.
    subsystemStarted = true;
    render = renderFunction;
    user = userData;
    rate = sampleRate;
    if (!OpenSdl(bufferFrames, true)) {
        Close();
        return false;
    }
    return true;
}

bool AudioDevice::Reopen(int bufferFrames, bool start) {
#ifdef __EMSCRIPTEN__
    (void)bufferFrames;
    (void)start;
    error = "the page's output keeps its queue";
    return false;
#else
    if (device == 0)
        return false;
    SDL_CloseAudioDevice(device);  // waits for a callback in progress to return
    device = 0;
    // The audio subsystem stays up between the two devices; only a failure shuts it down, through
    // Close.
    if (OpenSdl(bufferFrames, start))
        return true;
    Close();
    return false;
#endif
}

int AudioDevice::OwnBufferFrames(int sampleRate) {
#ifndef __EMSCRIPTEN__
    SDL_AudioSpec spec{};
    if (SDL_GetDefaultAudioInfo(nullptr, &spec, 0) == 0 && spec.samples > 0)
        return spec.samples;
#endif
    // Keeps the buffer's duration about the same: 1024 frames at 48000 Hz and 2048 at 96000 Hz
    // both last some 21 ms.
    return sampleRate >= 88200 ? 2048 : 1024;
}

void AudioDevice::Resume() {
#ifndef __EMSCRIPTEN__
    if (device != 0)
        SDL_PauseAudioDevice(device, 0);
#endif
}

bool AudioDevice::OpenSdl(int bufferFrames, bool start) {
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // The field has 16 bits, so bufferFrames must be at most 65535.
    want.samples = static_cast<Uint16>(bufferFrames);
    want.callback = &AudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants, so the mixer always sees its format.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        error = SDL_GetError();
        return false;
    }
    obtainedFrames.store(have.samples, std::memory_order_relaxed);
    const char* name = SDL_GetCurrentAudioDriver();
    driver = name != nullptr ? name : "";
    // SDL opens a device paused, so without this call it stays silent until Resume.
    if (start)
        SDL_PauseAudioDevice(device, 0);
    return true;
}

void AudioDevice::Close() {
#ifdef __EMSCRIPTEN__
    if (page) {
        page.reset();  // stops its feeder
        device = 0;
    }
#endif
    if (device != 0) {
        SDL_CloseAudioDevice(device);  // waits for a callback in progress to return
        device = 0;
    }
    // After the device, which needs the subsystem. Each step resets its own mark, so a second
    // Close does nothing.
    if (subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted = false;
    }
}

std::int64_t AudioDevice::PlayedFrames() const {
#ifdef __EMSCRIPTEN__
    if (page)
        return page->PlayedFrames();
#endif
    return -1;
}

void AudioDevice::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* d = static_cast<AudioDevice*>(self);
    // A stereo frame is 8 bytes: 8192 bytes are 1024 frames.
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    if (d->render == nullptr) {
        // The buffer is played whatever it holds, so it has to be filled; zero bytes are 0.0f,
        // silence.
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
        return;
    }
    d->render(d->user, reinterpret_cast<float*>(stream), frames);
}

}  // namespace platform
