#pragma once
// Event<Args...>: a callback list. Subscribers are kept by identity (an object and its member function,
// a free function, or an owner token with a callable) and called in the order they were added.
// Every list starts with one subscriber that does nothing, so firing never needs a test for emptiness.
//
// Invoke calls a snapshot: a subscriber added during an invocation is first called by the next one, and
// one removed during an invocation is still called by this one (but not by a nested invocation that
// starts after the removal). A subscriber that is an Object is skipped once it has been destroyed.
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Object.h"

namespace platform {

template <class... Args>
class Event {
public:
    Event() { Add(&Nothing); }

    template <class T>
    void Add(T* object, void (T::*method)(Args...)) {
        Push(MakeMember(object, method));
    }
    template <class T>
    void Remove(T* object, void (T::*method)(Args...)) {
        Erase(MakeMember(object, method).key);
    }
    void Add(void (*function)(Args...)) { Push(MakeFree(function)); }
    void Remove(void (*function)(Args...)) { Erase(MakeFree(function).key); }

    /// A callable kept under an owner token; RemoveAll(owner) takes away every callable of that owner.
    void Add(const void* owner, std::function<void(Args...)> callable) {
        Entry e;
        e.key.object = owner;
        e.key.kind = Kind::CALLABLE;
        e.callable = std::move(callable);
        Push(std::move(e));
    }
    void RemoveAll(const void* owner) {
        for (Entry& e : entries)
            if (e.key.object == owner && e.key.kind == Kind::CALLABLE && !e.removedAt)
                e.removedAt = ++version;
        Compact();
    }

    void Invoke(Args... args) {
        const std::uint64_t seen = version;
        const std::size_t count = entries.size();
        ++depth;
        for (std::size_t i = 0; i < count; ++i) {
            // A deque never moves its elements on push_back, so an entry stays put while it runs even
            // when its own call adds subscribers; removal waits for the outermost invocation to end.
            Entry& e = entries[i];
            if (e.addedAt > seen || (e.removedAt && e.removedAt <= seen))
                continue;
            Call(e, args...);
        }
        --depth;
        Compact();
    }

    /// Subscribers that are still in the list, the do-nothing one included.
    std::size_t Count() const {
        std::size_t n = 0;
        for (const Entry& e : entries)
            n += e.removedAt ? 0 : 1;
        return n;
    }

private:
    enum class Kind : std::uint8_t { FREE, MEMBER, CALLABLE };
    struct Key {
        Kind kind = Kind::FREE;
        const void* object = nullptr;
        // A member-function pointer, or a free-function pointer, stored as bytes for comparison.
        alignas(void*) unsigned char function[2 * sizeof(void*)] = {};
        bool operator==(const Key& o) const {
            return kind == o.kind && object == o.object &&
                   std::memcmp(function, o.function, sizeof function) == 0;
        }
    };
    struct Entry {
        Key key;
        void (*thunk)(const Entry&, Args...) = nullptr;
        ObjectId objectId;  // set when the subscriber is an Object, so that a destroyed one is skipped
        std::function<void(Args...)> callable;
        std::uint64_t addedAt = 0;
        std::uint64_t removedAt = 0;
    };

    static void Nothing(Args...) {}

    template <class T>
    static Entry MakeMember(T* object, void (T::*method)(Args...)) {
        using Method = void (T::*)(Args...);
        static_assert(sizeof(Method) <= sizeof(Key::function));
        Entry e;
        e.key.kind = Kind::MEMBER;
        e.key.object = object;
        std::memcpy(e.key.function, &method, sizeof method);
        if constexpr (std::is_base_of_v<Object, T>)
            e.objectId = static_cast<Object*>(object)->Id();
        e.thunk = [](const Entry& self, Args... a) {
            Method m;
            std::memcpy(&m, self.key.function, sizeof m);
            (static_cast<T*>(const_cast<void*>(self.key.object))->*m)(a...);
        };
        return e;
    }
    static Entry MakeFree(void (*function)(Args...)) {
        using Function = void (*)(Args...);
        Entry e;
        e.key.kind = Kind::FREE;
        std::memcpy(e.key.function, &function, sizeof function);
        e.thunk = [](const Entry& self, Args... a) {
            Function f;
            std::memcpy(&f, self.key.function, sizeof f);
            f(a...);
        };
        return e;
    }

    static void Call(const Entry& e, Args&... args) {
        if (e.key.kind == Kind::CALLABLE) {
            if (e.callable)
                e.callable(args...);
            return;
        }
        if (!e.objectId.IsNull() && !Object::Resolve(e.objectId))
            return;
        e.thunk(e, args...);
    }

    void Push(Entry e) {
        e.addedAt = ++version;
        entries.push_back(std::move(e));
    }
    void Erase(const Key& key) {
        // Like removing a delegate: the most recently added match goes.
        for (std::size_t i = entries.size(); i-- > 0;) {
            if (!entries[i].removedAt && entries[i].key == key) {
                entries[i].removedAt = ++version;
                break;
            }
        }
        Compact();
    }
    void Compact() {
        if (depth > 0)
            return;
        std::erase_if(entries, [](const Entry& e) { return e.removedAt != 0; });
    }

    std::deque<Entry> entries;
    std::uint64_t version = 0;
    int depth = 0;
};

}  // namespace platform
