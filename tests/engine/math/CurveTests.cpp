/*
 * Pins down how a keyed curve is evaluated: cubic interpolation between neighbouring keys, end
 * values held outside them, and steps where a tangent is infinite. Curves come from factories, key
 * lists or single insertions, and are then sampled at times whose results can be worked out by
 * hand. Exact comparisons are used where a key's value should come back unchanged, float tolerance
 * where it is interpolated.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "engine/math/Curve.h"

using namespace Engine;

namespace {
constexpr float INF = std::numeric_limits<float>::infinity();
}

TEST(Curve, LinearIsStraightOnAnySegmentLength) {
    const Curve unit = Curve::Linear(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(unit.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(unit.Evaluate(0.25f), 0.25f);
    // tangents are slopes: only scaling them by the segment's duration keeps this straight
    const Curve wide = Curve::Linear(1, 10, 3, 20);
    // The slope is (20 - 10) / (3 - 1) = 5, giving 10 + 5 * 1 = 15 here and 10 + 5 * 0.5 = 12.5
    // below.
    EXPECT_FLOAT_EQ(wide.Evaluate(2), 15.0f);
    EXPECT_FLOAT_EQ(wide.Evaluate(1.5f), 12.5f);
    EXPECT_FLOAT_EQ(wide.Length(), 2.0f);
}

TEST(Curve, EaseInOutMidpointAndClampedEnds) {
    const Curve c = Curve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.5f);
    // 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 0.15625f); // 3s^2 - 2s^3
    EXPECT_EQ(c.Evaluate(1.0f), 1.0f);
    EXPECT_EQ(c.Evaluate(1.7f), 1.0f);
    EXPECT_EQ(c.Evaluate(-0.3f), 0.0f);
}

// A key lists time, value, in tangent and out tangent. Both values are 0, so the result comes from
// the tangents alone, and time 1 is halfway through the segment.
TEST(Curve, HermiteUsesOutTangentOfLeftAndInTangentOfRight) {
    // The unused tangents (in of the first key, out of the last) are deliberately wild.
    const Curve c({{0, 0, 99, 2}, {2, 0, -2, -99}});
    // h10(0.5) * dt * 2 + h11(0.5) * dt * -2 = 0.125 * 4 + 0.125 * 4
    EXPECT_FLOAT_EQ(c.Evaluate(1), 1.0f);
}

// An infinite tangent on either side of the segment, of either sign, turns it into a step. Put
// through the cubic formula it would give infinity or NaN instead.
TEST(Curve, InfiniteTangentHoldsLeftValue) {
    const Curve out({{0, 0, 0, INF}, {1, 1, 0, 0}});
    EXPECT_EQ(out.Evaluate(0.99f), 0.0f);
    EXPECT_EQ(out.Evaluate(1.0f), 1.0f);
    const Curve in({{0, 3, 0, 0}, {1, 5, -INF, 0}});
    EXPECT_EQ(in.Evaluate(0.5f), 3.0f);
}

TEST(Curve, FewKeys) {
    // With no keys the value is 0; with one key its value holds at every time, and the length is 0
    // since first and last key coincide.
    EXPECT_EQ(Curve().Evaluate(0.5f), 0.0f);
    EXPECT_EQ(Curve().Length(), 0.0f);
    const Curve one({{0.5f, 7}});
    EXPECT_EQ(one.Evaluate(-10), 7.0f);
    EXPECT_EQ(one.Evaluate(0.5f), 7.0f);
    EXPECT_EQ(one.Evaluate(10), 7.0f);
    EXPECT_EQ(one.Length(), 0.0f);
}

TEST(Curve, KeysStaySortedAndSegmentsAreFound) {
    Curve c;
    // AddKey returns the index where the key landed: 2 starts the list, 0 goes in front of it, and
    // 1 goes between them.
    EXPECT_EQ(c.AddKey(2, 0), 0u);
    EXPECT_EQ(c.AddKey(0, 0), 0u);
    EXPECT_EQ(c.AddKey(1, 1), 1u);
    ASSERT_EQ(c.Keys().size(), 3u);
    EXPECT_EQ(c.Keys()[0].time, 0.0f);
    EXPECT_EQ(c.Keys()[2].time, 2.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(1.5f), 0.5f);
    EXPECT_EQ(c.Evaluate(1.0f), 1.0f);
    EXPECT_EQ(c.Length(), 2.0f);
    // A second key at the same time comes after the first and makes a jump there.
    c.AddKey(1, 5);
    // The values are now 0, 1, 5, 0 at times 0, 1, 1, 2. Time 1 itself takes the later key, while
    // the segment before it still ends at 1, so its midpoint stays 0.5.
    EXPECT_EQ(c.Keys()[2].value, 5.0f);
    EXPECT_EQ(c.Evaluate(1.0f), 5.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.5f);
}

TEST(Curve, NamedCurves) {
    EXPECT_EQ(Curve::FromName("linear"), Curve::Linear(0, 0, 1, 1));
    EXPECT_EQ(Curve::FromName("easeInOut"), Curve::EaseInOut(0, 0, 1, 1));
    EXPECT_EQ(Curve::FromName("zero").Evaluate(0.5f), 0.0f);
    EXPECT_EQ(Curve::FromName("one").Evaluate(0.5f), 1.0f);
    EXPECT_EQ(Curve::Constant(0, 2, 4).Evaluate(1.3f), 4.0f);
    // Caught by hand because the message is checked too: it has to contain the unknown name.
    try {
        (void)Curve::FromName("bouncy");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("bouncy"), std::string::npos) << e.what();
    }
}

TEST(Curve, RejectsNonFiniteTimes) {
    Curve c = Curve::Linear(0, 0, 1, 1);
    // NaN compares false with every key time, so it belongs to no segment.
    EXPECT_THROW(c.Evaluate(std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(c.AddKey(INF, 1), std::invalid_argument);
    EXPECT_THROW(Curve({{std::numeric_limits<float>::quiet_NaN(), 1}}), std::invalid_argument);
    // The refused key was not inserted.
    EXPECT_EQ(c.Keys().size(), 2u);
}
