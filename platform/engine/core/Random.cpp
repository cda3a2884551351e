/*
 * Produces random numbers from one shared four-word state that Next advances. A non-empty Range or
 * a value() takes exactly one step, so after InitState the same calls in the same order give the
 * same results.
 */
#include "engine/core/Random.h"

#include <random>

namespace engine {

namespace {

struct State {
    uint32_t x, y, z, w;
};

State Seeded(uint32_t seed) {
    State s{seed, 0, 0, 0};
    // The + 1 keeps the state from being all zero, where xorshift would stay: seed 0 gives y = 1.
    s.y = s.x * 1812433253u + 1u;
    s.z = s.y * 1812433253u + 1u;
    s.w = s.z * 1812433253u + 1u;
    return s;
}

State& Current() {
    static State s = Seeded(std::random_device{}());
    return s;
}

}  // namespace

void Random::InitState(int seed) {
    Current() = Seeded(uint32_t(seed));
}

uint32_t Random::Next() {
    State& s = Current();
    uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range takes no step of the sequence.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened because the span can exceed int. For Range(3, 7) the span is 4, and a draw of 10
    // gives 3 + 10 % 4 = 5.
    uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    return int(int64_t(minInclusive) + int64_t(Next() % span));
}

float Random::value() {
    // A float holds 24 bits exactly, so the largest draw gives exactly 1.
    return float(Next() & 0xFFFFFF) / float(0xFFFFFF);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace engine
