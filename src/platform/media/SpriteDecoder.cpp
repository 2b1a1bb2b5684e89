/*
 * Decodes pictures on worker threads fed from two queues under one mutex, while one more thread
 * watches how long the decodes take. Request queues a sprite; WorkerLoop takes it, reads its file
 * with the mutex released and hands the pixels over with the mutex held again. A worker's atomic
 * state settles who has the outcome: the worker moves it from BUSY to PUBLISHING, LeaveBehind from
 * BUSY to LEFT, and whichever comes first wins. Cancel, WatchLoop and the destructor give up a
 * running decode through LeaveBehind, which must be called with the mutex held.
 */
#include "platform/media/SpriteDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fmt/format.h>

#include <algorithm>

#include "platform/media/Sprite.h"

namespace platform {

SpriteDecoder::SpriteDecoder(int workerThreads, double timeLimitSeconds)
    : timeLimit(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(timeLimitSeconds > 0 ? timeLimitSeconds : TIME_LIMIT_SECONDS))) {
    // SDL_image loads its PNG library on first use; here, once, rather than on two workers at a time.
    IMG_Init(IMG_INIT_PNG);
    const int n = std::max(1, workerThreads);
    // The new threads start by taking this mutex, so none of them looks at the pool before it is
    // filled.
    std::lock_guard lock(mutex);
    for (int i = 0; i < n; ++i)
        StartWorker();
    watcher = std::thread([this] { WatchLoop(); });
}

SpriteDecoder::~SpriteDecoder() {
    std::vector<std::shared_ptr<Worker>> joined;
    {
        std::lock_guard lock(mutex);
        // Set before LeaveBehind is called, which would otherwise start a new worker in place of
        // the left one.
        stopping = true;
        urgent.clear();
        background.clear();
        // A worker still decoding is left to end on its own; the others end now.
        const std::vector<std::shared_ptr<Worker>> all = workers;
        // Walks a copy, because LeaveBehind erases from workers.
        for (const std::shared_ptr<Worker>& w : all)
            if (w->state.load() != BUSY || !LeaveBehind(w))
                joined.push_back(w);
        workers.clear();
    }
    queueChanged.notify_all();
    watch.notify_all();
    // The mutex is released by now: a publishing worker still has to take it before it can come
    // round and see stopping.
    for (const std::shared_ptr<Worker>& w : joined)
        w->thread.join();
    watcher.join();
}

void SpriteDecoder::StartWorker() {
    auto worker = std::make_shared<Worker>();
    worker->thread = std::thread([this, worker] { WorkerLoop(worker); });
    workers.push_back(std::move(worker));
}

// A sprite is held once at most: one that a worker is on, or that is already queued as urgent, is
// not queued again.
void SpriteDecoder::Request(Sprite& sprite, bool urgently) {
    {
        std::lock_guard lock(mutex);
        auto queued = std::find(background.begin(), background.end(), &sprite);
        if (queued != background.end()) {
            if (!urgently)
                return;
            background.erase(queued);
        } else if (std::find(urgent.begin(), urgent.end(), &sprite) != urgent.end() ||
                   std::any_of(workers.begin(), workers.end(),
                               [&](const std::shared_ptr<Worker>& w) { return w->sprite == &sprite; })) {
            return;
        }
        (urgently ? urgent : background).push_back(&sprite);
    }
    queueChanged.notify_one();
}

void SpriteDecoder::Wait(const Sprite& sprite) {
    std::unique_lock lock(mutex);
    decoded.wait(lock, [&] { return sprite.IsDecoded() || stopping; });
}

void SpriteDecoder::Cancel(Sprite& sprite) {
    std::unique_lock lock(mutex);
    std::erase(urgent, &sprite);
    std::erase(background, &sprite);
    const std::vector<std::shared_ptr<Worker>> all = workers;
    // A worker already PUBLISHING is passed over here; the wait below releases the mutex, which
    // that worker needs to clear its sprite.
    for (const std::shared_ptr<Worker>& w : all)
        if (w->sprite == &sprite && w->state.load() == BUSY)
            LeaveBehind(w);
    // A worker that had just finished is handing its pixels over: a moment.
    decoded.wait(lock, [&] {
        return std::none_of(workers.begin(), workers.end(),
                            [&](const std::shared_ptr<Worker>& w) { return w->sprite == &sprite; });
    });
}

std::size_t SpriteDecoder::Queued() const {
    std::lock_guard lock(mutex);
    return urgent.size() + background.size();
}

int SpriteDecoder::LeftBehind() const {
    std::lock_guard lock(mutex);
    return leftBehind;
}

bool SpriteDecoder::LeaveBehind(std::shared_ptr<Worker> worker) {
    int busy = BUSY;
    // The exchange fails if the worker has reached PUBLISHING, and then the worker keeps its place
    // and delivers the pixels itself.
    if (!worker->state.compare_exchange_strong(busy, LEFT))
        return false;
    worker->thread.detach();
    worker->sprite = nullptr;
    std::erase(workers, worker);
    ++leftBehind;
    if (!stopping)
        StartWorker();
    return true;
}

void SpriteDecoder::WorkerLoop(std::shared_ptr<Worker> self) {
    for (;;) {
        std::string path;
        float scale = 1.0f;
        {
            std::unique_lock lock(mutex);
            queueChanged.wait(lock, [&] { return stopping || !urgent.empty() || !background.empty(); });
            if (stopping)
                return;
            std::deque<Sprite*>& from = urgent.empty() ? background : urgent;
            self->sprite = from.front();
            from.pop_front();
            self->since = Clock::now();
            self->state.store(BUSY);
            // Path and scale are copied under the mutex, since the sprite may be gone while the
            // file is read.
            path = self->sprite->fullPath;
            scale = decodeScale.load();
        }
        watch.notify_one();
        Sprite::Pixels pixels = Sprite::ReadFile(path, scale);
        int busy = BUSY;
        if (!self->state.compare_exchange_strong(busy, PUBLISHING)) {
            // Left behind: the sprite and the decoder may both be gone; only the record is this thread's.
            if (pixels.surface)
                SDL_FreeSurface(pixels.surface);
            return;
        }
        {
            std::lock_guard lock(mutex);
            self->sprite->TakeDecoded(std::move(pixels));
            self->sprite = nullptr;
            self->state.store(IDLE);
        }
        decoded.notify_all();
    }
}

void SpriteDecoder::WatchLoop() {
    std::unique_lock lock(mutex);
    const double limitSeconds = std::chrono::duration<double>(timeLimit).count();
    while (!stopping) {
        Clock::time_point next = Clock::time_point::max();
        const Clock::time_point now = Clock::now();
        std::shared_ptr<Worker> overdue;
        for (const std::shared_ptr<Worker>& w : workers) {
            if (w->state.load() != BUSY)
                continue;
            // With a limit of 10 s, a decode begun at 5 s is overdue at 15 s; until then that
            // moment is a candidate for the next wake-up.
            if (w->since + timeLimit <= now)
                overdue = w;
            else
                next = std::min(next, w->since + timeLimit);
        }
        if (overdue) {
            // Read first, because LeaveBehind clears the record's sprite.
            Sprite* sprite = overdue->sprite;
            if (LeaveBehind(overdue)) {
                Sprite::Pixels none;
                none.error = fmt::format("was not drawn within {0:g} s: shown as missing", limitSeconds);
                sprite->TakeDecoded(std::move(none));
                decoded.notify_all();
            }
            // The list of workers may have changed, so it is scanned afresh; a further overdue
            // worker is dealt with on that pass.
            continue;
        }
        if (next == Clock::time_point::max())
            watch.wait(lock);
        else
            watch.wait_until(lock, next);
    }
}

}  // namespace platform
