// The engine's random generator: one sequence for the whole game, seeded from the clock at
// start-up, or with InitState so that a run repeats (tests, replays).
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(int32_t seed);
    // Uniform in [0, 1], both ends included.
    static float value();
    // Uniform in [min, max], both ends included (min and max swapped when given backwards).
    static float Range(float min, float max);
    // Uniform in [min, max): max excluded; min when the range is empty.
    static int Range(int min, int max);
};

}  // namespace engine
