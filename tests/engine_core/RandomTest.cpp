// The engine's random generator: a seed repeats its sequence; float ranges include both
// ends, integer ranges exclude the top.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Random.h"

using engine::Random;

TEST(RandomTest, ASeedRepeatsItsSequence) {
    auto draw = [] {
        std::vector<float> v;
        // Odd steps draw a float and even steps an integer, so both kinds share one sequence.
        // Integers below 1000 convert to float exactly, which keeps the comparison exact.
        for (int i = 0; i < 8; ++i) v.push_back(i % 2 ? Random::value() : float(Random::Range(0, 1000)));
        return v;
    };
    Random::InitState(19);
    std::vector<float> a = draw();
    Random::InitState(19);
    EXPECT_EQ(draw(), a);
    Random::InitState(20);
    EXPECT_NE(draw(), a);
}

TEST(RandomTest, RangesStayInsideTheirBounds) {
    Random::InitState(1);
    bool sawMin = false, sawTop = false;
    for (int i = 0; i < 2000; ++i) {
        int n = Random::Range(3, 6);
        ASSERT_GE(n, 3);
        ASSERT_LT(n, 6);
        sawMin |= n == 3;
        // 5 is the highest value possible with 6 excluded; 2000 draws over three values make
        // missing either end practically impossible.
        sawTop |= n == 5;
        float f = Random::Range(-2.0f, 2.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 2.0f);
        float g = Random::Range(2.0f, -2.0f);  // given backwards
        ASSERT_GE(g, -2.0f);
        ASSERT_LE(g, 2.0f);
    }
    EXPECT_TRUE(sawMin && sawTop);
    EXPECT_EQ(Random::Range(4, 4), 4);
    // Reversed integer bounds return the first argument, while reversed float bounds above still
    // give a value between the two.
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
}
