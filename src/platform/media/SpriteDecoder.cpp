/*
 * Decodes sprites on worker threads, the urgent ones first. A sprite waits in one of two queues,
 * moves to `busy` while a worker decodes it, and then leaves; one mutex guards all three lists.
 * `queueChanged` wakes the workers, and `decoded` wakes threads blocked in Wait or Cancel.
 */
#include "platform/media/SpriteDecoder.h"

#include <SDL_image.h>

#include <algorithm>

#include "platform/media/Sprite.h"

namespace platform {

SpriteDecoder::SpriteDecoder(int workerThreads) {
    // SDL_image loads its PNG library on first use; here, once, rather than on two workers at a time.
    IMG_Init(IMG_INIT_PNG);
    // With no worker nothing would leave the queues, so 0 or less counts as 1.
    const int n = std::max(1, workerThreads);
    workers.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        workers.emplace_back([this] { WorkerLoop(); });
}

SpriteDecoder::~SpriteDecoder() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        urgent.clear();
        background.clear();
    }
    queueChanged.notify_all();
    for (std::thread& w : workers)
        w.join();
}

void SpriteDecoder::Request(Sprite& sprite, bool urgently) {
    {
        std::lock_guard lock(mutex);
        auto queued = std::find(background.begin(), background.end(), &sprite);
        if (queued != background.end()) {
            // An urgent request moves the sprite over: with A and B in the background and nothing
            // urgent, asking for B puts it before A.
            if (!urgently)
                return;
            background.erase(queued);
        } else if (std::find(urgent.begin(), urgent.end(), &sprite) != urgent.end() ||
                   std::find(busy.begin(), busy.end(), &sprite) != busy.end()) {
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
    // Once this returns no worker holds the sprite, so its owner can free it.
    decoded.wait(lock, [&] { return std::find(busy.begin(), busy.end(), &sprite) == busy.end(); });
}

std::size_t SpriteDecoder::Queued() const {
    std::lock_guard lock(mutex);
    return urgent.size() + background.size();
}

void SpriteDecoder::WorkerLoop() {
    for (;;) {
        Sprite* sprite = nullptr;
        {
            std::unique_lock lock(mutex);
            queueChanged.wait(lock, [&] { return stopping || !urgent.empty() || !background.empty(); });
            if (stopping)
                return;
            std::deque<Sprite*>& from = urgent.empty() ? background : urgent;
            sprite = from.front();
            from.pop_front();
            // Listed under the same lock that took it off its queue, so that Request and Cancel
            // cannot miss it in between.
            busy.push_back(sprite);
        }
        sprite->Decode(decodeScale.load());
        {
            // Taking the lock after the decode also means that a thread in Wait either sees the
            // finished state or is already asleep when the notification comes.
            std::lock_guard lock(mutex);
            std::erase(busy, sprite);
        }
        decoded.notify_all();
    }
}

}  // namespace platform
