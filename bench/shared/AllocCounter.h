#pragma once
// Counts heap allocations made by the whole process, for the benchmarks' "allocations per tick".
#include <cstdint>

namespace bench {
/// Allocations made since the program started (operator new of every form).
std::uint64_t AllocationCount();
}  // namespace bench
