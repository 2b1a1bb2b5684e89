#pragma once
// Counts lock operations, for the audio callback's "locks per callback": any pthread mutex, rwlock or spin
// lock taken by a thread while it counts is counted, whoever takes it (our code, the C++ library, the
// allocator's slow paths). It stands in front of the C library's lock functions.
#include <cstdint>

namespace bench {
/// Starts or stops counting the locks this thread takes.
void CountLocks(bool on);
/// Locks counted so far, on every thread.
std::uint64_t LockCount();
}  // namespace bench
