#pragma once
// The audio device of a browser page. The mixer renders on a feeder thread of ours into a WebAudioRing,
// and the page's AudioWorklet processor (web/audio-worklet.js) plays from it on the browser's own audio
// thread; the feeder keeps as few frames queued as the page's device holds without an underrun (a
// WebAudioFill: one device buffer to begin with, what it lacked more after an underrun past the page's
// first second of sound, and half of what it had to spare back after four calm seconds), rendered a
// quantum at a time, and sleeps until the worklet says it has played more. What is queued is what a drop
// waits for before it is heard.
//
// Browsers start a page's audio only on a gesture (the first tap or key). Until then the feeder renders
// the mix at the pace of the wall clock and drops it, as a muted device would: the device clock runs from
// the start, so the game's timing model is the one of the desktop, and the sound comes in, in time, once
// the page plays.
//
// The page has one output. The ring lives as long as the page: the worklet may read it until its context
// has closed, after Close.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/web/WebAudioRing.h"

namespace platform {

class WebAudioOutput {
public:
    /// Called on the feeder thread: fill `frames` interleaved stereo frames.
    using RenderFunction = void (*)(void* user, float* out, int frames);

    WebAudioOutput() = default;
    ~WebAudioOutput() { Close(); }
    WebAudioOutput(const WebAudioOutput&) = delete;
    WebAudioOutput& operator=(const WebAudioOutput&) = delete;

    /// Builds the page's audio graph and starts the feeder; `blockFrames` (rounded down to a power of two
    /// from 128 to 1024) is how much it renders at a time before the page plays. False, with Error() set,
    /// where the page cannot play (no AudioWorklet, no shared memory) or another output is open.
    bool Open(int sampleRate, int blockFrames, RenderFunction render, void* user);
    bool IsOpen() const { return feeder.joinable(); }
    /// Stops the feeder and closes the page's audio context.
    void Close();

    int BlockFrames() const { return block; }
    /// The frames kept queued ahead of the worklet, between the mixer's render and the speaker: what the
    /// page's device plays at a time when it opens, and more after an underrun (any thread).
    int QueueFrames() const;
    /// The device clock, in frames since Open: those the worklet has played, after those rendered and
    /// dropped before the page played. One reader thread.
    std::int64_t PlayedFrames() const;
    const std::string& Error() const { return error; }

private:
    void Feed();
    void FeedUntilPlaying();

    WebAudioRing* ring = nullptr;
    RenderFunction render = nullptr;
    void* user = nullptr;
    int sampleRate = 48000;
    int block = 512;
    WebAudioFill fill;                     // the feeder's: how many frames it keeps queued
    std::vector<float> scratch;            // the mix before the page plays
    std::atomic<std::int64_t> dropped{0};  // frames rendered and dropped before the page played
    std::atomic<bool> stopping{false};
    std::thread feeder;
    std::string error;
};

}  // namespace platform
