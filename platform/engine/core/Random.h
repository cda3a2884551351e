// The engine's random generator: one xorshift128 sequence for the whole program, seeded from
// the system at start-up; InitState(seed) makes the sequence repeatable.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    // Range is bound by hand: integers or floats by what the script passes.
    template <class M>
    static void Describe(M& m) {
        m.Static("InitState", &Random::InitState).StaticProperty("value", &Random::value);
    }

    static void InitState(int seed);
    // A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1].
    static float value();

private:
    static uint32_t Next();
};

}  // namespace engine
