/*
 * Produces repeatable pseudo-random numbers. A 64-bit seed is stretched into two words of state,
 * and each draw advances that state. The static functions draw from the current World's generator
 * or, when there is no World, from a process-wide one seeded with 0.
 */
#include "platform/core/Random.h"

#include "platform/core/World.h"

namespace platform {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void RandomGenerator::Seed(std::uint64_t seed) {
    state[0] = SplitMix(seed);
    // SplitMix advances seed through its reference, so the second word differs from the first.
    state[1] = SplitMix(seed);
}

// xoroshiro128+, upper 32 bits.
std::uint32_t RandomGenerator::NextU32() {
    std::uint64_t s0 = state[0], s1 = state[1];
    std::uint64_t result = s0 + s1;
    s1 ^= s0;
    state[0] = ((s0 << 24) | (s0 >> 40)) ^ s1 ^ (s1 << 16);
    state[1] = (s1 << 37) | (s1 >> 27);
    return static_cast<std::uint32_t>(result >> 32);
}

float RandomGenerator::Range(float min, float max) {
    // 24 random bits over 2^24 - 1 steps: both 0 and 1 are reachable, so both ends are included.
    float u = static_cast<float>(NextU32() >> 8) / 16777215.0f;
    float v = min + (max - min) * u;
    return u >= 1.0f ? max : v;
}

int RandomGenerator::Range(int min, int max) {
    if (max <= min)
        return min;
    // Widened to 64 bits because max - min can overflow an int.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Scales the draw without a modulo: a draw of 0x80000000 with span 10 picks 5, and pick stays
    // below span.
    std::uint64_t pick = (static_cast<std::uint64_t>(NextU32()) * span) >> 32;
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(pick));
}

RandomGenerator& Random::Shared() {
    if (World* w = World::Current())
        return w->Rng();
    static RandomGenerator fallback(0);
    return fallback;
}

float Random::Range(float min, float max) {
    return Shared().Range(min, max);
}
int Random::Range(int min, int max) {
    return Shared().Range(min, max);
}

}  // namespace platform
