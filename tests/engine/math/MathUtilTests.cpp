/*
 * Tests scalar helpers for angles, repetition, rounding, clamping, interpolation and tolerant
 * comparison. Signed turns run as a parameterized table, the rest as plain checks. Most inputs sit
 * on a boundary, such as a half turn, an exact tie or an empty range, because that is where
 * plausible implementations differ.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/math/MathUtil.h"

using namespace Engine;

// The expected value is b - a brought into (-180, 180] by whole turns.
struct DeltaCase {
    float a, b, expected;
};

class DeltaAngleTest : public testing::TestWithParam<DeltaCase> {};

TEST_P(DeltaAngleTest, ShortestSignedTurnFromAToB) {
    const DeltaCase& c = GetParam();
    EXPECT_NEAR(DeltaAngle(c.a, c.b), c.expected, 1e-4f) << c.a << " -> " << c.b;
}

INSTANTIATE_TEST_SUITE_P(MathUtil, DeltaAngleTest,
                         testing::Values(DeltaCase{0, 359.5f, -0.5f}, DeltaCase{359.5f, 0, 0.5f},
                                         DeltaCase{350, 10, 20}, DeltaCase{10, 350, -20},
                                         // a half turn is +180 from either side, never -180
                                         DeltaCase{0, 180, 180}, DeltaCase{180, 0, 180},
                                         DeltaCase{10, -170, 180}, DeltaCase{0, 540, 180},
                                         DeltaCase{0, -180.5f, 179.5f}, DeltaCase{720, 0, 0}));

// The result lies in [0, 360). Floats near 360 are about 3e-5 apart, so adding 360 to a tiny
// negative angle gives 360 itself.
TEST(MathUtil, WrapAngle360StaysBelow360) {
    EXPECT_FLOAT_EQ(WrapAngle360(-0.5f), 359.5f);
    EXPECT_EQ(WrapAngle360(360.0f), 0.0f);
    EXPECT_EQ(WrapAngle360(-360.0f), 0.0f);
    EXPECT_NEAR(WrapAngle360(720.25f), 0.25f, 1e-4f);
    // rounds up to 360 in float: must come back as 0
    EXPECT_EQ(WrapAngle360(-1e-7f), 0.0f);
    EXPECT_FLOAT_EQ(WrapAngle360(180.0f), 180.0f);
}

TEST(MathUtil, RepeatAndPingPong) {
    EXPECT_FLOAT_EQ(Repeat(5.5f, 2), 1.5f);
    // Negative input wraps upwards, -0.5 + 2 = 1.5, unlike std::fmod, which would keep the sign.
    EXPECT_FLOAT_EQ(Repeat(-0.5f, 2), 1.5f);
    EXPECT_EQ(Repeat(4, 2), 0.0f);
    // With length 2 the value rises to 2 and falls back over a period of 4: 3 gives 1, and 4.5 has
    // begun the next rise at 0.5.
    EXPECT_FLOAT_EQ(PingPong(1.5f, 2), 1.5f);
    EXPECT_FLOAT_EQ(PingPong(2, 2), 2.0f);
    EXPECT_FLOAT_EQ(PingPong(3, 2), 1.0f);
    EXPECT_FLOAT_EQ(PingPong(4.5f, 2), 0.5f);
    EXPECT_THROW(Repeat(1, 0), std::invalid_argument);
    EXPECT_THROW(PingPong(1, -2), std::invalid_argument);
}

// Only exact ties go to the even neighbour; 2.5000001 still rounds up. 1e15 + 0.5 is exact in a
// double, so it is a real tie. A result of -0.0 compares equal to 0, so the sign of zero is not
// checked.
TEST(MathUtil, RoundHalfEven) {
    const struct {
        double in, out;
    } cases[] = {{0.5, 0},   {1.5, 2},      {2.5, 2},          {-0.5, 0},   {-1.5, -2},
                 {-2.5, -2}, {999.5, 1000}, {998.5, 998},      {1.4999, 1}, {2.5000001, 3},
                 {-2.6, -3}, {7, 7},        {1e15 + 0.5, 1e15}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    }
}

TEST(MathUtil, ClampAndInterpolation) {
    EXPECT_EQ(Clamp(1.5f, 0, 1), 1.0f);
    EXPECT_EQ(Clamp(-3, 0, 5), 0);
    EXPECT_EQ(Clamp01(-0.2f), 0.0f);
    EXPECT_FLOAT_EQ(LerpF(0, 10, 0.25f), 2.5f);
    EXPECT_EQ(LerpF(0, 10, 1.5f), 10.0f);
    EXPECT_EQ(LerpF(0, 10, -1), 0.0f);
    EXPECT_FLOAT_EQ(InverseLerp(2, 4, 3), 0.5f);
    EXPECT_EQ(InverseLerp(2, 4, 9), 1.0f);
    // An empty range gives 0 instead of a division by zero.
    EXPECT_EQ(InverseLerp(2, 2, 5), 0.0f);
    EXPECT_EQ(MoveTowards(0, 10, 3), 3.0f);
    EXPECT_EQ(MoveTowards(0, 1, 3), 1.0f);
    // The step is a magnitude: moving down from 5 by 2 gives 3. A step that would overshoot stops
    // at the target.
    EXPECT_EQ(MoveTowards(5, -5, 2), 3.0f);
}

TEST(MathUtil, Approximately) {
    EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Approximately(0.0f, 1e-7f));
    // The tolerance grows with the operands: 0.5 passes at a million, while 0.001 fails at 1.
    EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Approximately(1.0f, 1.001f));
    EXPECT_NEAR(90.0f * DEG2RAD, PI / 2, 1e-7f);
    EXPECT_NEAR(PI * RAD2DEG, 180.0f, 1e-5f);
}
