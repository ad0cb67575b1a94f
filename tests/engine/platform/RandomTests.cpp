/*
 * Checks the seeded random generator in two forms: Rng objects that own their state, and the
 * shared one behind Random's static calls. Draws advance the shared state, so a test seeds it with
 * InitState before relying on a sequence. The tests cover repeatability, the fixed output of the
 * algorithm, and the bounds of integer and float ranges.
 */
#include "engine/platform/Random.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <set>
#include <vector>

using Engine::Random;
using Engine::Rng;

namespace {

std::vector<int> Draws(int count, int min, int max) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(Random::Range(min, max));
    }
    return values;
}

TEST(RandomTest, SameSeedGivesTheSameSequence) {
    Random::InitState(360);
    const auto first = Draws(200, 0, 1000);
    Random::InitState(360);
    EXPECT_EQ(Draws(200, 0, 1000), first);
    Random::InitState(361);
    EXPECT_NE(Draws(200, 0, 1000), first);

    // The shared generator re-seeded with n draws exactly what Rng(n) draws.
    Rng own(360);
    for (int value : first) {
        EXPECT_EQ(own.Range(0, 1000), value);
    }
    Random::InitState(-5);
    // The int seed is sign-extended to 64 bits, so -5 becomes 2^64 - 5; going through uint32_t
    // would give 2^32 - 5, a different seed.
    Rng negative(static_cast<uint64_t>(int64_t{-5}));
    EXPECT_EQ(Random::Range(0, 1 << 30), negative.Range(0, 1 << 30));
}

// Pins the generator (xorshift128 seeded by splitmix64, checked against an independent
// implementation): a change here changes every level built from a seed, on every machine.
TEST(RandomTest, SequenceIsFixedByTheAlgorithm) {
    Rng rng(0);
    const std::vector<uint32_t> expected = {4221392575u, 471550101u,  1994856487u,
                                            3703984991u, 3456093910u, 191260700u};
    std::vector<uint32_t> actual;
    for (size_t i = 0; i < expected.size(); ++i) {
        actual.push_back(rng.NextUInt());
    }
    EXPECT_EQ(actual, expected);
}

TEST(RandomTest, IntRangeCoversExactlyItsValues) {
    struct Case {
        int min, max;
        std::set<int> values;
    };
    const Case cases[] = {
        {5, 5, {5}}, {0, 3, {0, 1, 2}}, {-2, 1, {-2, -1, 0}}, {3, 0, {1, 2, 3}}, // max < min: (max, min]
        {7, 8, {7}},
    };
    Random::InitState(1);
    for (const Case& c : cases) {
        // With three possible values, the chance that 600 uniform draws miss one is about 3 *
        // (2/3)^600, so comparing sets exposes missing values as well as extra ones.
        const auto draws = Draws(600, c.min, c.max);
        EXPECT_EQ(std::set<int>(draws.begin(), draws.end()), c.values) << c.min << ", " << c.max;
    }
    // The width here is 2^32 - 1, which does not fit in an int, so max - min computed in int would
    // overflow.
    for (int value : Draws(1000, INT_MIN, INT_MAX)) {
        EXPECT_LT(value, INT_MAX);
    }
    for (int value : Draws(1000, INT_MAX, INT_MIN)) {
        EXPECT_GT(value, INT_MIN);
    }
}

TEST(RandomTest, FloatsStayInTheirRanges) {
    Random::InitState(2);
    Rng rng(2);
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 5000; ++i) {
        const float value = Random::Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
        const float ranged = Random::Range(-2.5f, 3.0f);
        ASSERT_GE(ranged, -2.5f);
        ASSERT_LE(ranged, 3.0f);
        const float own = rng.Value01();
        ASSERT_GE(own, 0.0f);
        ASSERT_LT(own, 1.0f);
    }
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
    EXPECT_EQ(Random::Range(4.0f, 4.0f), 4.0f);
    // The width, 6e38, is beyond the largest float (about 3.4e38), so max - min in float would be
    // infinite.
    const float huge = Random::Range(-3.0e38f, 3.0e38f);
    EXPECT_TRUE(huge >= -3.0e38f && huge <= 3.0e38f);
}

} // namespace
