/*
 * Runs a decode queue between the main thread and a pool of workers. Get creates an entry on the
 * first request and queues its clip; a worker decodes it and makes sure it ends up ready; Report
 * then logs a failure and runs a waiting loop check. The clips map has no lock, so whatever
 * touches it stays on the main thread, while queueMutex guards the queue, held, the counters and
 * stopping. The samples themselves are handed over by the clip's ready flag.
 */
#include "platform/audio/AudioClipCache.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioDecoder.h"
#include "platform/core/Log.h"

namespace platform {

AudioClipCache::AudioClipCache(int mixRate, int workerThreads, Decoder decoder, bool compact)
    : mixRate(mixRate), decoder(std::move(decoder)), compact(compact) {
    if (!this->decoder) {
        this->decoder = [](const std::string& path, int, AudioClip& clip) {
            AudioDecoder::Decode(path, clip);
        };
    }
    // With no worker nothing would leave the queue, and Load would wait for ever.
    const int n = workerThreads < 1 ? 1 : workerThreads;
    workers.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        workers.emplace_back([this] { WorkerLoop(); });
}

AudioClipCache::~AudioClipCache() {
    {
        std::lock_guard lock(queueMutex);
        // Set under the lock, so that a worker between testing its condition and going to sleep
        // cannot miss it. Queued clips are dropped, but a decode already running is finished
        // before join returns.
        stopping = true;
        queue.clear();
    }
    queueChanged.notify_all();
    for (auto& w : workers)
        w.join();
}

AudioClipCache::Entry& AudioClipCache::Find(const std::string& path, bool& created) {
    auto [it, inserted] = clips.try_emplace(path);
    created = inserted;
    if (inserted) {
        // Name, path and compact flag are complete before Get queues the clip, so the worker can
        // read them without a lock.
        it->second.clip = std::make_unique<AudioClip>(AudioDecoder::StemOf(path), mixRate);
        it->second.clip->filePath = path;
        it->second.clip->SetCompact(compact);
    }
    return it->second;
}

void AudioClipCache::Enqueue(AudioClip* clip) {
    {
        std::lock_guard lock(queueMutex);
        queue.push_back(clip);
    }
    queueChanged.notify_one();
}

void AudioClipCache::Prefetch(const std::vector<std::string>& paths) {
    for (const auto& path : paths)
        Get(path);
}

const AudioClip* AudioClipCache::Get(const std::string& path) {
    bool created = false;
    Entry& entry = Find(path, created);
    // Only a new entry is queued, so two workers never get the same clip. A clip that failed stays
    // known and is not tried again until it is unloaded.
    if (created)
        Enqueue(entry.clip.get());
    return entry.clip.get();
}

const AudioClip* AudioClipCache::Load(const std::string& path) {
    const AudioClip* clip = Get(path);
    Wait(clip);
    bool created = false;
    // Get has already made the entry, so this only looks it up. Reporting it here keeps
    // ReportFinished from logging the same error again.
    Report(Find(path, created));
    return clip;
}

const AudioClip* AudioClipCache::Find(const std::string& path) const {
    auto it = clips.find(path);
    return it != clips.end() ? it->second.clip.get() : nullptr;
}

void AudioClipCache::Wait(const AudioClip* clip) {
    if (clip == nullptr || clip->IsReady())
        return;
    std::unique_lock lock(queueMutex);
    // The decoder sets ready without this mutex, but the worker locks it afterwards and only then
    // notifies, so a waiter that saw false here is asleep in time to be woken.
    clipFinished.wait(lock, [&] { return clip->IsReady() || stopping; });
}

void AudioClipCache::WaitAll() {
    std::unique_lock lock(queueMutex);
    // An empty queue is not enough, as the last clips may still be decoding. WorkerLoop pops and
    // counts itself busy under one lock, so no clip slips between the two conditions.
    clipFinished.wait(lock, [&] { return (queue.empty() && busyWorkers == 0) || stopping; });
}

void AudioClipCache::Report(Entry& entry) {
    if (entry.reported || !entry.clip->IsReady())
        return;
    entry.reported = true;
    if (!entry.clip->Error().empty()) {
        Log::Error("AudioClip => cannot load \"{0}\": {1}", entry.clip->Path(), entry.clip->Error());
    }
    CheckLoopNow(entry);
}

void AudioClipCache::CheckLoop(const AudioClip* clip, double loopSeconds) {
    // Written as a negation so that NaN is turned away as well.
    if (clip == nullptr || !(loopSeconds > 0))
        return;
    auto it = clips.find(clip->Resolve()->Path());
    if (it == clips.end() || it->second.loopChecked == loopSeconds)
        return;
    // Only the latest length waits: asking for 2 s and then 4 s before the clip is reported checks
    // 4 s alone.
    it->second.loopToCheck = loopSeconds;
    if (it->second.reported)
        CheckLoopNow(it->second);
}

void AudioClipCache::CheckLoopNow(Entry& entry) {
    const double loop = entry.loopToCheck;
    entry.loopToCheck = 0;
    // A clip that failed has had its error line already.
    if (loop <= 0 || entry.clip->Failed())
        return;
    entry.loopChecked = loop;
    const AudioClip& clip = *entry.clip;
    std::string problems;
    // For a loop of 2 s, a clip of 2.005 s passes and one of 2.02 s is named.
    if (std::fabs(clip.Length() - loop) > LOOP_TOLERANCE)
        problems += fmt::format("; it is not one loop long");
    if (clip.SourceRate() != 0 && clip.SourceRate() != mixRate)
        problems +=
            fmt::format("; it was made at {0} Hz, the mixer runs at {1} Hz", clip.SourceRate(), mixRate);
    if (clip.SourceChannels() != 0 && clip.SourceChannels() != 2)
        problems += fmt::format("; it has {0} channel, the mixer plays 2", clip.SourceChannels());
    if (!problems.empty())
        Log::Warning(fmt::format("AudioClip => \"{0}\" is {1:.3f} s long, a loop of its stage {2:.3f} s{3}",
                                 clip.Path(), clip.Length(), loop, problems));
}

void AudioClipCache::ReportFinished() {
    std::size_t finished;
    {
        std::lock_guard lock(queueMutex);
        finished = finishedCount;
    }
    // Spares the walk over all clips on ticks where no worker finished. The count is taken before
    // the walk, so a clip that finishes during it changes the count for the next call.
    if (finished == reportedUpTo)
        return;
    reportedUpTo = finished;
    for (auto& [path, entry] : clips)
        Report(entry);
}

bool AudioClipCache::Unload(const std::string& path) {
    auto it = clips.find(path);
    if (it == clips.end() || !it->second.clip->IsReady())
        return false;
    {
        // Ready, but a worker may still be on its way out of it.
        std::lock_guard lock(queueMutex);
        // The worker still asks the clip whether it is ready after the decoder returns, and lets
        // go of it only when it leaves held. Freeing it sooner would leave the worker with a
        // dangling pointer.
        if (std::find(held.begin(), held.end(), it->second.clip.get()) != held.end())
            return false;
    }
    clips.erase(it);
    return true;
}

void AudioClipCache::WorkerLoop() {
    for (;;) {
        AudioClip* clip = nullptr;
        {
            std::unique_lock lock(queueMutex);
            queueChanged.wait(lock, [&] { return stopping || !queue.empty(); });
            if (stopping)
                return;
            clip = queue.front();
            queue.pop_front();
            ++busyWorkers;
            held.push_back(clip);
        }
        bool threw = false;
        try {
            decoder(clip->Path(), mixRate, *clip);
        } catch (...) {
            threw = true;
        }
        // Whatever the decoder did, the clip has to become ready, or a waiting Load would hang. One it made
        // ready is left as it is, even if it threw afterwards: the game may be reading its samples already.
        if (!clip->IsReady()) {
            clip->Publish(2, {}, threw ? "the decoder failed" : "the decoder gave no samples");
        }
        {
            std::lock_guard lock(queueMutex);
            --busyWorkers;
            ++finishedCount;
            held.erase(std::find(held.begin(), held.end(), clip));
        }
        // Waiters may be waiting for different clips, so waking just one could wake the wrong one.
        clipFinished.notify_all();
    }
}

}  // namespace platform
