#pragma once
// Counts heap allocations made by the whole process, for the benchmarks' "allocations per tick".
#include <cstdint>

namespace bench {
/// Allocations made since the program started (operator new of every form).
std::uint64_t AllocationCount();

/// A benchmark's loop: runs step once an iteration and returns the allocations made per step.
template <class State, class Step>
double AllocationsPerStep(State& state, Step&& step) {
    std::uint64_t allocations = 0, steps = 0;
    for (auto _ : state) {
        const std::uint64_t before = AllocationCount();
        step();
        allocations += AllocationCount() - before;
        ++steps;
    }
    return steps > 0 ? static_cast<double>(allocations) / static_cast<double>(steps) : 0.0;
}
}  // namespace bench
