#pragma once
// Decodes each sound file once and shares it: owns every AudioClip it made and hands out pointers that
// live as long as the cache. Files are decoded on a small pool of worker threads so that a stage can ask
// for its clips as soon as it is created and the main thread never waits on a decoder.
//
// A clip that is asked for before it is decoded: Get returns the clip at once, not ready yet (IsReady()
// false, no samples). The AudioEngine never blocks the frame loop on it in a window: a Play of such a clip
// is held back and, when the clip is ready, starts on the very sample it would have started on, its
// first samples skipped. A music game cares more about a loop staying in phase with the others than
// about hearing its first milliseconds, and a frame loop that stalls on a decoder drops frames and
// input. Offline (headless) runs wait for the clip instead, so that they stay the same run every time.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace platform {

class AudioClipCache {
public:
    /// Fills `clip` from `path` and marks it ready, writing nothing but its samples and error (the main
    /// thread reads its name, path and rate meanwhile): AudioDecoder::Decode, or anything that ends in
    /// AudioClip::FillStereo. Runs on a worker thread; must not log.
    using Decoder = std::function<void(const std::string& path, int mixRate, AudioClip& clip)>;

    /// compact: the clips keep 16-bit samples (see AudioClip.h).
    explicit AudioClipCache(int mixRate = 48000, int workerThreads = 2, Decoder decoder = {},
                            bool compact = false);
    ~AudioClipCache();
    AudioClipCache(const AudioClipCache&) = delete;
    AudioClipCache& operator=(const AudioClipCache&) = delete;

    /// Starts decoding every path that is not known yet, in order; returns at once.
    void Prefetch(const std::vector<std::string>& paths);
    /// The clip for `path`, never null; starts decoding when it is not known yet. Never blocks: the clip
    /// may not be ready yet (see the top of this file).
    const AudioClip* Get(const std::string& path);
    /// The clip for `path`, decoded before it returns (and its error logged). For tools and loaders that
    /// may wait.
    const AudioClip* Load(const std::string& path);
    /// The clip for `path` if it is known, else null; starts nothing.
    const AudioClip* Find(const std::string& path) const;
    /// Blocks until `clip` (one of this cache's) is decoded.
    void Wait(const AudioClip* clip);
    /// Blocks until nothing is left to decode.
    void WaitAll();

    /// Main thread, once a tick: writes the error line of every clip that failed since the last call,
    /// and the warnings of CheckLoop for the clips that are decoded now.
    void ReportFinished();
    /// Main thread: a clip that is played as one loop of `loopSeconds`. Once it is decoded (at once, when
    /// it is already), a warning names its file when it is not that long (within LOOP_TOLERANCE), or not
    /// stereo at the mixer's rate: it would still start on the loop's boundaries, and so no one would hear
    /// why the mix sounds wrong. Each clip is checked once for each loop length.
    void CheckLoop(const AudioClip* clip, double loopSeconds);
    static constexpr double LOOP_TOLERANCE = 0.01;
    /// Forgets a decoded clip and frees it. The caller makes sure nothing plays it any more (the
    /// AudioEngine waits for the mixer to let go of it). False when the clip is unknown or still decoding.
    bool Unload(const std::string& path);

    int MixRate() const { return mixRate; }
    std::size_t Size() const { return clips.size(); }

private:
    struct Entry {
        std::unique_ptr<AudioClip> clip;
        bool reported = false;
        double loopToCheck = 0;  // a loop length waiting for the clip to be decoded
        double loopChecked = 0;  // the last loop length it was checked against
    };

    Entry& Find(const std::string& path, bool& created);
    void Enqueue(AudioClip* clip);
    void WorkerLoop();
    void Report(Entry& entry);
    void CheckLoopNow(Entry& entry);

    int mixRate;
    Decoder decoder;
    bool compact;
    std::unordered_map<std::string, Entry> clips;  // main thread only

    std::mutex queueMutex;  // never held while decoding; never touched by the audio thread
    std::condition_variable queueChanged;
    std::condition_variable clipFinished;
    std::deque<AudioClip*> queue;
    std::size_t busyWorkers = 0;
    std::vector<const AudioClip*> held;  // guarded by queueMutex: the clips the workers are on
    std::size_t finishedCount = 0;       // guarded by queueMutex
    std::size_t reportedUpTo = 0;        // main thread's last view of finishedCount
    bool stopping = false;
    std::vector<std::thread> workers;
};

}  // namespace platform
