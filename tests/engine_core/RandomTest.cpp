// The engine's random generator: a seed repeats its sequence, ranges keep their bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/Random.h"

using engine::Random;

namespace {

std::vector<int> Draw(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::Range(0, 1000));
    return out;
}

}  // namespace

TEST(RandomTest, ASeedRepeatsItsSequenceAndAnotherSeedDoesNot) {
    Random::InitState(42);
    std::vector<int> first = Draw(50);
    Random::InitState(42);
    EXPECT_EQ(Draw(50), first);
    Random::InitState(43);
    EXPECT_NE(Draw(50), first);
}

TEST(RandomTest, WholeNumbersStayInTheHalfOpenRangeAndReachEveryValue) {
    struct Case {
        int min, max;
    } cases[] = {{0, 19}, {-5, 5}, {7, 8}, {-2147483647 - 1, 2147483647}};
    Random::InitState(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        if (int64_t(c.max) - c.min <= 20) {
            EXPECT_EQ(seen.size(), size_t(c.max - c.min)) << "every value comes up";
        }
    }
    EXPECT_EQ(Random::Range(5, 5), 5) << "an empty range gives its minimum";
    EXPECT_EQ(Random::Range(5, 2), 5);
}

TEST(RandomTest, FloatsStayInTheClosedRange) {
    Random::InitState(9);
    float lo = 1, hi = 0;
    for (int i = 0; i < 5000; ++i) {
        float v = Random::Range(-1.5f, 2.5f);
        ASSERT_GE(v, -1.5f);
        ASSERT_LE(v, 2.5f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        float u = Random::value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    EXPECT_LT(lo, -1.4f);
    EXPECT_GT(hi, 2.4f);
}
