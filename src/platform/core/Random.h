#pragma once
// Random numbers. RandomGenerator is a small, fast, seedable generator (the same sequence on every
// platform for a seed); Random reaches the current World's shared generator, which --seed makes
// repeatable. Float ranges include both ends; int ranges include the lower and exclude the upper bound.
#include <cstdint>

namespace platform {

class RandomGenerator {
public:
    explicit RandomGenerator(std::uint64_t seed = 0) { Seed(seed); }
    void Seed(std::uint64_t seed);

    std::uint32_t NextU32();
    /// A float in [min, max], both ends included.
    float Range(float min, float max);
    /// An int in [min, max); min when max <= min.
    int Range(int min, int max);

private:
    std::uint64_t state[2] = {};
};

/// The shared generator of the current World.
class Random {
public:
    static float Range(float min, float max);
    static int Range(int min, int max);
    /// The generator that Range uses.
    static RandomGenerator& Shared();
};

}  // namespace platform
