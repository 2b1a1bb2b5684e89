#pragma once
// A bounded lock-free queue between exactly one producer thread and one consumer thread; the way the main
// thread and the audio thread talk without locks. Storage is fixed at compile time, so neither side ever
// allocates.
#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

namespace platform {

template <class T, std::size_t CAPACITY>
class SpscRing {
    static_assert(CAPACITY >= 2 && (CAPACITY & (CAPACITY - 1)) == 0, "capacity must be a power of two");

public:
    /// Producer side. False when the ring is full: the item is not queued.
    bool TryPush(const T& item) {
        const std::size_t tail = tailIndex.load(std::memory_order_relaxed);
        if (tail - headCache == CAPACITY) {
            headCache = headIndex.load(std::memory_order_acquire);
            if (tail - headCache == CAPACITY)
                return false;
        }
        slots[tail & (CAPACITY - 1)] = item;
        tailIndex.store(tail + 1, std::memory_order_release);
        return true;
    }

    /// Producer side: queues as many of `items` as fit, in order; returns how many.
    std::size_t TryPushMany(const T* items, std::size_t count) {
        const std::size_t tail = tailIndex.load(std::memory_order_relaxed);
        headCache = headIndex.load(std::memory_order_acquire);
        const std::size_t room = CAPACITY - (tail - headCache);
        const std::size_t n = count < room ? count : room;
        for (std::size_t i = 0; i < n; ++i)
            slots[(tail + i) & (CAPACITY - 1)] = items[i];
        tailIndex.store(tail + n, std::memory_order_release);
        return n;
    }

    /// Consumer side: takes up to `count` items into `out`, oldest first; returns how many.
    std::size_t PopMany(T* out, std::size_t count) {
        const std::size_t head = headIndex.load(std::memory_order_relaxed);
        tailCache = tailIndex.load(std::memory_order_acquire);
        const std::size_t avail = tailCache - head;
        const std::size_t n = count < avail ? count : avail;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = slots[(head + i) & (CAPACITY - 1)];
        headIndex.store(head + n, std::memory_order_release);
        return n;
    }

    /// Consumer side: the oldest item without removing it, or nullptr when empty. The pointer stays valid
    /// until Pop.
    const T* Peek() {
        const std::size_t head = headIndex.load(std::memory_order_relaxed);
        if (head == tailCache) {
            tailCache = tailIndex.load(std::memory_order_acquire);
            if (head == tailCache)
                return nullptr;
        }
        return &slots[head & (CAPACITY - 1)];
    }

    /// Consumer side: removes the oldest item; only after a Peek that returned an item.
    void Pop() { headIndex.store(headIndex.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    /// Consumer side: takes the oldest item, if any.
    std::optional<T> TryPop() {
        const T* item = Peek();
        if (item == nullptr)
            return std::nullopt;
        T copy = *item;
        Pop();
        return copy;
    }

    /// Either side; a snapshot that may be stale by the time it is read.
    std::size_t SizeApprox() const {
        return tailIndex.load(std::memory_order_acquire) - headIndex.load(std::memory_order_acquire);
    }
    static constexpr std::size_t Capacity() { return CAPACITY; }

private:
    // Producer and consumer indices on separate cache lines so that the two threads do not false-share.
    alignas(64) std::atomic<std::size_t> tailIndex{0};
    std::size_t headCache = 0;  // producer's last view of headIndex
    alignas(64) std::atomic<std::size_t> headIndex{0};
    std::size_t tailCache = 0;  // consumer's last view of tailIndex
    alignas(64) std::array<T, CAPACITY> slots{};
};

}  // namespace platform
