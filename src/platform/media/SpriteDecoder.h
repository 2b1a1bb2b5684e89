#pragma once
// SpriteDecoder: decodes pictures on a small pool of worker threads, so that the frame loop never waits
// for a PNG: the pictures the screen shows first, the ones loaded ahead of their use behind them. A World
// service (World::SetService<SpriteDecoder>); the sprites loaded into that World's asset store use it.
// It must outlive them, or see each of them go first (a sprite cancels its own decoding as it goes).
//
// A decode that runs past the time limit (a pack's SVG that is slow to draw) is left behind: its sprite is
// decoded with no pixels and the reason, which draws as a missing picture with one error line, and a new
// worker takes the left one's place. The left thread is detached and ends when its decode does, touching
// nothing but its own record (Worker); nobody waits for it, not a sprite that goes, not this decoder's
// end, not the program's exit.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class Sprite;

class SpriteDecoder {
public:
    /// How long one picture may take to decode before it is left behind.
    static constexpr double TIME_LIMIT_SECONDS = 10.0;

    explicit SpriteDecoder(int workerThreads = 2, double timeLimitSeconds = TIME_LIMIT_SECONDS);
    ~SpriteDecoder();
    SpriteDecoder(const SpriteDecoder&) = delete;
    SpriteDecoder& operator=(const SpriteDecoder&) = delete;

    /// Queues `sprite`; an urgent one goes before every background one, and a background one asked for
    /// again as urgent moves up. Main thread.
    void Request(Sprite& sprite, bool urgent);
    /// Blocks until `sprite` is decoded (or left behind).
    void Wait(const Sprite& sprite);
    /// Forgets `sprite`: takes it out of the queue, or leaves the worker that is on it behind. Main thread.
    void Cancel(Sprite& sprite);
    /// Sprites waiting for a worker.
    std::size_t Queued() const;
    /// Decodes left behind so far, past the time limit or by a sprite that went.
    int LeftBehind() const;

    /// The scale pictures are decoded at: screen pixels per pixel of the art, as the renderer draws them
    /// (at most 1). Pictures decoded at the size they are drawn are copied, not stretched, every frame.
    void SetScale(float scale) { decodeScale.store(scale > 0 && scale < 1 ? scale : 1.0f); }
    float Scale() const { return decodeScale.load(); }

private:
    using Clock = std::chrono::steady_clock;
    // IDLE: waiting for work; BUSY: decoding `sprite`; PUBLISHING: done, handing the pixels over; LEFT:
    // left behind (by whoever moved it from BUSY first, the worker or the decoder).
    enum WorkerState : int { IDLE, BUSY, PUBLISHING, LEFT };
    /// One worker's record, shared by the decoder and the worker's thread: a left thread may outlive the
    /// decoder, so the record goes with whichever of the two lets it go last.
    struct Worker {
        std::atomic<int> state{IDLE};
        Sprite* sprite = nullptr;  // guarded by the decoder's mutex, while BUSY or PUBLISHING
        Clock::time_point since;
        std::thread thread;
    };

    void StartWorker();  // mutex held
    void WorkerLoop(std::shared_ptr<Worker> self);
    /// The watch on the time limit.
    void WatchLoop();
    /// Leaves a BUSY worker behind: false when it has just finished (it is publishing). Mutex held.
    bool LeaveBehind(std::shared_ptr<Worker> worker);

    mutable std::mutex mutex;  // never held while decoding
    std::condition_variable queueChanged;
    std::condition_variable decoded;
    std::condition_variable watch;  // a decode started, or the decoder stops
    std::deque<Sprite*> urgent;
    std::deque<Sprite*> background;
    std::vector<std::shared_ptr<Worker>> workers;
    bool stopping = false;
    int leftBehind = 0;
    Clock::duration timeLimit;
    std::atomic<float> decodeScale{1.0f};
    std::thread watcher;
};

}  // namespace platform
