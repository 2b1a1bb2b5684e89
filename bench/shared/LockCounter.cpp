/*
 * Defines the pthread lock functions itself, so that calls resolved to these definitions pass
 * through here, are counted if the calling thread asked for it, and go on to the real function.
 */
#include "LockCounter.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>

namespace {

// One flag per thread, so locks taken meanwhile by other threads stay out of the count.
thread_local bool counting = false;
std::atomic<std::uint64_t> gLocks{0};

template <class F>
F Next(const char* name) {
    // RTLD_NEXT looks past this definition to the next one in the search order; the default lookup
    // could find the wrapper itself and recurse without end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void Count() {
    if (counting)
        gLocks.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void bench::CountLocks(bool on) {
    counting = on;
}

std::uint64_t bench::LockCount() {
    return gLocks.load(std::memory_order_relaxed);
}

extern "C" {
int pthread_mutex_lock(pthread_mutex_t* m) {
    static auto real = Next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    Count();
    return real(m);
}
int pthread_mutex_trylock(pthread_mutex_t* m) {
    static auto real = Next<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
    Count();
    return real(m);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* l) {
    static auto real = Next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_rdlock");
    Count();
    return real(l);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* l) {
    static auto real = Next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_wrlock");
    Count();
    return real(l);
}
int pthread_spin_lock(pthread_spinlock_t* l) {
    static auto real = Next<int (*)(pthread_spinlock_t*)>("pthread_spin_lock");
    Count();
    return real(l);
}
}
