/*
 * Draws floats and integers from one shared Mersenne Twister, built on first use with a clock seed
 * and restarted by InitState.
 */
#include "engine/core/Random.h"

#include <chrono>
#include <random>
#include <utility>

namespace engine {

namespace {
std::mt19937& Engine() {
    static std::mt19937 gen(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    return gen;
}
}  // namespace

void Random::InitState(int32_t seed) { Engine().seed(uint32_t(seed)); }

float Random::value() {
    // 24 random bits over 2^24 - 1 reach both 0 and 1 exactly.
    return float(Engine()() >> 8) / float((1u << 24) - 1);
}

float Random::Range(float min, float max) {
    if (max < min) std::swap(min, max);
    return min + (max - min) * value();
}

int Random::Range(int min, int max) {
    // Returns without drawing, so an empty range does not advance the sequence, and the modulo
    // below never divides by zero.
    if (max <= min) return min;
    return min + int(Engine()() % uint32_t(int64_t(max) - min));
}

}  // namespace engine
