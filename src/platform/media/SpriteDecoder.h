#pragma once
// SpriteDecoder: decodes pictures on a small pool of worker threads, so that the frame loop never waits
// for a PNG: the pictures the screen shows first, the ones loaded ahead of their use behind them. A World
// service (World::SetService<SpriteDecoder>); the sprites loaded into that World's asset store use it.
// It must outlive them, or see each of them go first (a sprite cancels its own decoding as it goes).
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class Sprite;

class SpriteDecoder {
public:
    explicit SpriteDecoder(int workerThreads = 2);
    ~SpriteDecoder();
    SpriteDecoder(const SpriteDecoder&) = delete;
    SpriteDecoder& operator=(const SpriteDecoder&) = delete;

    /// Queues `sprite`; an urgent one goes before every background one, and a background one asked for
    /// again as urgent moves up. Main thread.
    void Request(Sprite& sprite, bool urgent);
    /// Blocks until `sprite` is decoded.
    void Wait(const Sprite& sprite);
    /// Forgets `sprite`: takes it out of the queue, or waits for the worker that is on it. Main thread.
    void Cancel(Sprite& sprite);
    /// Sprites waiting for a worker.
    std::size_t Queued() const;

    /// The scale pictures are decoded at: screen pixels per pixel of the art, as the renderer draws them
    /// (at most 1). Pictures decoded at the size they are drawn are copied, not stretched, every frame.
    void SetScale(float scale) { decodeScale.store(scale > 0 && scale < 1 ? scale : 1.0f); }
    float Scale() const { return decodeScale.load(); }

private:
    void WorkerLoop();

    mutable std::mutex mutex;  // never held while decoding
    std::condition_variable queueChanged;
    std::condition_variable decoded;
    std::deque<Sprite*> urgent;
    std::deque<Sprite*> background;
    std::vector<Sprite*> busy;  // the sprites the workers are on
    bool stopping = false;
    std::atomic<float> decodeScale{1.0f};
    std::vector<std::thread> workers;
};

}  // namespace platform
