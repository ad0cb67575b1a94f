/*
 * Checks vector and colour arithmetic with small whole numbers and binary fractions that a float
 * holds exactly, so most results can be compared with plain equality. Tolerant comparisons are
 * used where a square root, a division or an angle may round. The tests share no state and can run
 * in any order.
 */
#include <gtest/gtest.h>

#include "engine/math/Rgba.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

using namespace Engine;

TEST(Vec3, LerpClampsWeight) {
    const Vec3 a{1, 2, 3};
    const Vec3 b{5, -2, 7};
    EXPECT_EQ(Vec3::Lerp(a, b, 0.5f), (Vec3{3, 0, 5}));
    // A weight above 1 counts as 1 and lands on b itself, and one below 0 counts as 0 and lands on
    // a.
    EXPECT_EQ(Vec3::Lerp(a, b, 1.5f), b);
    EXPECT_EQ(Vec3::Lerp(a, b, -1.0f), a);
    // Without the clamp, x is 1 + 4 * 1.5 = 7, y is 2 - 4 * 1.5 = -4 and z is 3 + 4 * 1.5 = 9,
    // which is beyond b.
    EXPECT_EQ(Vec3::LerpUnclamped(a, b, 1.5f), (Vec3{7, -4, 9}));
}

TEST(Vec3, NormalizedKeepsZero) {
    // A zero vector has no length to divide by, so it must come back as zero and not as NaN.
    EXPECT_EQ(Vec3::Zero().Normalized(), Vec3::Zero());
    EXPECT_TRUE(ApproxEqual(Vec3{3, 0, 4}.Normalized(), Vec3{0.6f, 0, 0.8f}, 1e-6f));
    EXPECT_FLOAT_EQ(Vec3(3, 0, 4).Magnitude(), 5.0f);
    EXPECT_EQ(Vec3(3, 0, 4).SqrMagnitude(), 25.0f);
}

TEST(Vec3, ProductsAndAngles) {
    // right = up x forward, as the orientation code assumes
    EXPECT_EQ(Vec3::Cross(Vec3::Up(), Vec3::Forward()), Vec3::Right());
    EXPECT_EQ(Vec3::Cross(Vec3::Right(), Vec3::Up()), Vec3::Forward());
    EXPECT_EQ(Vec3::Dot({1, 2, 3}, {4, -5, 6}), 12.0f);
    EXPECT_EQ(Vec3::Scale({1, 2, 3}, {4, -5, 6}), (Vec3{4, -10, 18}));
    EXPECT_NEAR(Vec3::Angle(Vec3::Right(), Vec3::Up()), 90.0f, 1e-4f);
    // The factor of 3 shows that length does not affect the angle.
    EXPECT_NEAR(Vec3::Angle(Vec3::Right(), Vec3::Left() * 3.0f), 180.0f, 1e-4f);
    // With no direction to measure from, the angle is defined as 0.
    EXPECT_EQ(Vec3::Angle(Vec3::Zero(), Vec3::Up()), 0.0f);
    EXPECT_FLOAT_EQ(Vec3::Distance({1, 1, 1}, {1, 4, 5}), 5.0f);
}

TEST(Vec3, MoveTowardsNeverOvershoots) {
    EXPECT_TRUE(ApproxEqual(Vec3::MoveTowards(Vec3::Zero(), {0, 0, 10}, 3), Vec3{0, 0, 3}));
    EXPECT_EQ(Vec3::MoveTowards(Vec3::Zero(), {0, 0, 2}, 3), (Vec3{0, 0, 2}));
    // Start and target coincide, so the distance is 0 and dividing by it to get a direction would
    // give NaN.
    EXPECT_EQ(Vec3::MoveTowards(Vec3::One(), Vec3::One(), 0), Vec3::One());
}

TEST(Vec3, OperatorsAndComparison) {
    Vec3 v{1, 2, 3};
    v += {1, 1, 1};
    v *= 2.0f;
    v -= {0, 0, 8};
    EXPECT_EQ(v, (Vec3{4, 6, 0}));
    EXPECT_EQ(-v / 2.0f, (Vec3{-2, -3, 0}));
    // Equality is exact, so a difference of 1e-6 already counts; ApproxEqual's default tolerance
    // accepts it.
    EXPECT_NE(v, (Vec3{4, 6, 1e-6f}));
    EXPECT_TRUE(ApproxEqual(v, Vec3{4, 6, 1e-6f}));
}

TEST(Vec2, LerpAndNormalize) {
    EXPECT_EQ(Vec2::Lerp({0, 0}, {2, 4}, 0.5f), (Vec2{1, 2}));
    EXPECT_EQ(Vec2::Lerp({0, 0}, {2, 4}, 7.0f), (Vec2{2, 4}));
    EXPECT_EQ(Vec2::Zero().Normalized(), Vec2::Zero());
    EXPECT_FLOAT_EQ(Vec2(3, 4).Magnitude(), 5.0f);
    EXPECT_FLOAT_EQ(Vec2::Distance({1, 1}, {4, 5}), 5.0f);
    EXPECT_EQ(Vec2::Dot({1, 2}, {3, 4}), 11.0f);
}

TEST(Rgba, DefaultsAndLerp) {
    EXPECT_EQ(Rgba{}.a, 1.0f);
    EXPECT_EQ(Rgba::Clear(), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(Rgba::Lerp(Rgba::Black(), Rgba::White(), 0.5f), (Rgba{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(Rgba::Lerp(Rgba::Clear(), Rgba::White(), 1.5f), Rgba::White());
    EXPECT_EQ(Rgba::Lerp(Rgba::Clear(), Rgba::White(), -0.5f), Rgba::Clear());
    // The factor applies to alpha as well as to the colour channels.
    EXPECT_EQ(Rgba(1, 0.5f, 0.25f, 1) * 0.5f, (Rgba{0.5f, 0.25f, 0.125f, 0.5f}));
}
