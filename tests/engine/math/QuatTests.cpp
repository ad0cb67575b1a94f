/*
 * Tests quaternion rotations: building them from Euler angles, axis and angle or a look direction,
 * reading angles back, composing, inverting and interpolating. Parameterized tables cover the axis
 * conventions, the read-back and the look rotations; the remaining tests build a few orientations
 * and compare them with known ones. Since q and -q are the same rotation, most comparisons go
 * through ApproxEqual, which accepts either sign. Exact equality is kept for results that must
 * come back unchanged. Angles are in degrees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/math/Quat.h"

using namespace Engine;

namespace {

bool IsFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Applies to any triple from EulerAngles: each angle is at least 0 and strictly below 360.
void ExpectInReadBackRange(const Vec3& e) {
    for (float a : {e.x, e.y, e.z}) {
        EXPECT_GE(a, 0.0f) << e;
        EXPECT_LT(a, 360.0f) << e;
    }
    // x comes from asin: [0, 90] or [270, 360).
    EXPECT_TRUE(e.x <= 90.0f || e.x >= 270.0f) << e;
}

} // namespace

struct RotateCase {
    Vec3 euler;
    Vec3 input;
    Vec3 expected;
};

class EulerOrderTest : public testing::TestWithParam<RotateCase> {};

// R = Ry(y) * Rx(x) * Rz(z): the two-axis cases tell the order apart from every other one.
TEST_P(EulerOrderTest, RotatesAxes) {
    const RotateCase& c = GetParam();
    EXPECT_TRUE(ApproxEqual(Quat::Euler(c.euler) * c.input, c.expected, 1e-5f))
        << "Euler" << c.euler << " * " << c.input << " = " << Quat::Euler(c.euler) * c.input;
}

// The single-axis rows fix the directions: positive yaw takes forward to right, positive pitch
// takes forward to down, and positive roll takes right to up.
INSTANTIATE_TEST_SUITE_P(Quat, EulerOrderTest,
                         testing::Values(RotateCase{{0, 90, 0}, Vec3::Forward(), Vec3::Right()},
                                         RotateCase{{90, 0, 0}, Vec3::Forward(), Vec3::Down()},
                                         RotateCase{{0, 0, 90}, Vec3::Right(), Vec3::Up()},
                                         RotateCase{{0, 90, 0}, Vec3::Right(), Vec3::Back()},
                                         // roll before yaw: Right -> Up, then yaw keeps Up
                                         RotateCase{{0, 90, 90}, Vec3::Right(), Vec3::Up()},
                                         // pitch before yaw: Up -> Forward -> Right
                                         RotateCase{{90, 90, 0}, Vec3::Up(), Vec3::Right()},
                                         // roll before pitch: Right -> Up -> Forward
                                         RotateCase{{90, 0, 90}, Vec3::Right(), Vec3::Forward()}));

TEST(Quat, EulerIsComposedOfAxisTurns) {
    // The rightmost factor acts first: roll by 60, then pitch by 30, then yaw by 45. Euler takes
    // the same angles in the order x, y, z.
    const Quat composed = Quat::AngleAxis(45, Vec3::Up()) * Quat::AngleAxis(30, Vec3::Right()) *
                          Quat::AngleAxis(60, Vec3::Forward());
    EXPECT_TRUE(ApproxEqual(Quat::Euler(30, 45, 60), composed, 1e-6f));
}

struct ReadBackCase {
    Vec3 euler;
    Vec3 expected;
};

class EulerReadBackTest : public testing::TestWithParam<ReadBackCase> {};

TEST_P(EulerReadBackTest, ReadsBackWrappedTriple) {
    const ReadBackCase& c = GetParam();
    // The numbers themselves are compared, not the orientation, so one particular triple is
    // required. An angle just under 360 would fail where 0 is expected.
    const Vec3 e = Quat::Euler(c.euler).EulerAngles();
    EXPECT_NEAR(e.x, c.expected.x, 1e-3f) << c.euler << " -> " << e;
    EXPECT_NEAR(e.y, c.expected.y, 1e-3f) << c.euler << " -> " << e;
    EXPECT_NEAR(e.z, c.expected.z, 1e-3f) << c.euler << " -> " << e;
    ExpectInReadBackRange(e);
}

// Pitch 120 has the same sine as 60, and asin returns 60; yaw and roll of 180 each make up the
// rest of the orientation.
INSTANTIATE_TEST_SUITE_P(
    Quat, EulerReadBackTest,
    testing::Values(ReadBackCase{{359.5f, 0, 0}, {359.5f, 0, 0}}, ReadBackCase{{-0.5f, 0, 0}, {359.5f, 0, 0}},
                    ReadBackCase{{0, 180, 0}, {0, 180, 0}}, ReadBackCase{{30, 45, 60}, {30, 45, 60}},
                    ReadBackCase{{-30, -45, -60}, {330, 315, 300}},
                    ReadBackCase{{10, 200, 350}, {10, 200, 350}}, ReadBackCase{{0, 360, 720}, {0, 0, 0}},
                    // pitch past the vertical reads back as the asin branch
                    ReadBackCase{{120, 0, 0}, {60, 180, 180}}));

// A half turn of yaw must read back as 180 itself, not 180 plus rounding: callers map angles above
// 180 to negative ones and rely on 180 staying 180.
TEST(Quat, HalfTurnYawReadsBackNotAbove180) {
    const Vec3 e = Quat::Euler(0, 180, 0).EulerAngles();
    EXPECT_LE(e.y, 180.0f);
    EXPECT_NEAR(e.y, 180.0f, 1e-3f);
    // Exact on purpose: both ways of building the half turn must read back as the identical float.
    EXPECT_EQ(Quat::AngleAxis(180, Vec3::Up()).EulerAngles().y, e.y);
}

TEST(Quat, GimbalReadBackRebuildsOrientation) {
    // With pitch at plus or minus 90, yaw and roll turn about the same line, so only their
    // combination can be recovered. Roll is reported as 0 and yaw carries the total: {90, 25, 70}
    // gives a yaw of 25 - 70 = -45, read as 315, and {-90, 10, 20} gives 10 + 20 = 30.
    for (const Vec3 euler : {Vec3{90, 0, 0}, Vec3{90, 30, 0}, Vec3{90, 0, 40}, Vec3{90, 25, 70},
                             Vec3{-90, 10, 20}, Vec3{270, 200, 100}}) {
        const Quat q = Quat::Euler(euler);
        const Vec3 e = q.EulerAngles();
        EXPECT_EQ(e.z, 0.0f) << euler << " -> " << e;
        EXPECT_TRUE(std::fabs(e.x - 90.0f) < 1e-3f || std::fabs(e.x - 270.0f) < 1e-3f)
            << euler << " -> " << e;
        // The original yaw and roll cannot come back, so the orientation is compared instead.
        EXPECT_TRUE(ApproxEqual(Quat::Euler(e), q, 1e-5f)) << euler << " -> " << e;
    }
}

// Every read-back triple rebuilds the orientation it came from, including close to the gimbal.
TEST(Quat, EulerReadBackRoundTripsOverGrid) {
    // The pitches crowd towards 90, where asin is steepest and rounding hurts most. 135 and 300
    // lie outside the range asin returns.
    const std::vector<float> pitches = {-89.999f, -89.9f, -60,    -15,      0,   0.5f,
                                        45,       89,     89.99f, 89.9999f, 135, 300};
    const std::vector<float> angles = {-170, -90, -30, 0, 12.5f, 90, 179.5f, 180, 270, 359.5f};
    for (float x : pitches) {
        for (float y : angles) {
            for (float z : angles) {
                const Quat q = Quat::Euler(x, y, z);
                const Vec3 e = q.EulerAngles();
                ExpectInReadBackRange(e);
                // Compares orientations, because a pitch such as 135 comes back as a different
                // triple. ASSERT ends the test at the first mismatch, so a broken conversion does
                // not report up to 12 * 10 * 10 = 1200 failures.
                ASSERT_TRUE(ApproxEqual(Quat::Euler(e), q, 2e-5f)) << Vec3{x, y, z} << " -> " << e;
            }
        }
    }
}

TEST(Quat, CompositionAppliesRightOperandFirst) {
    const Quat yaw = Quat::Euler(0, 90, 0);
    const Quat pitch = Quat::Euler(90, 0, 0);
    // Pitch turns forward to down, and yaw about the vertical leaves down alone. In the swapped
    // product, yaw turns forward to right, which is the pitch axis and so stays put.
    EXPECT_TRUE(ApproxEqual((yaw * pitch) * Vec3::Forward(), Vec3::Down()));
    EXPECT_TRUE(ApproxEqual((pitch * yaw) * Vec3::Forward(), Vec3::Right()));
    const Vec3 v{0.3f, -2, 5};
    EXPECT_TRUE(ApproxEqual((yaw * pitch) * v, yaw * (pitch * v)));
}

TEST(Quat, InverseUndoesTurn) {
    const Quat q = Quat::Euler(30, 45, 60);
    const Vec3 v{1, 2, 3};
    EXPECT_TRUE(ApproxEqual(q.Inverse() * (q * v), v));
    EXPECT_TRUE(ApproxEqual(q * q.Inverse(), Quat::Identity(), 1e-6f));
    // A non-unit quaternion still gets its true inverse.
    const Quat scaled{q.x * 2, q.y * 2, q.z * 2, q.w * 2};
    // The squared length is 4 here, so the conjugate alone would give a product of 4 times
    // identity; the inverse has to divide by it.
    EXPECT_TRUE(ApproxEqual(scaled * scaled.Inverse(), Quat::Identity(), 1e-6f));
}

TEST(Quat, AxesAreImagesOfUnitAxes) {
    const Quat q = Quat::Euler(0, 90, 0);
    EXPECT_TRUE(ApproxEqual(q.Right(), Vec3::Back()));
    EXPECT_TRUE(ApproxEqual(q.Up(), Vec3::Up()));
    EXPECT_TRUE(ApproxEqual(q.Forward(), Vec3::Right()));
}

TEST(Quat, AngleAxisRoundTrip) {
    const Vec3 axis = Vec3{1, 2, -2}.Normalized();
    // The axis is passed in at length 3 and must come back at unit length, so AngleAxis cannot
    // depend on a normalized argument.
    const Quat::AxisAngle aa = Quat::AngleAxis(75, axis * 3.0f).ToAxisAngle();
    EXPECT_NEAR(aa.degrees, 75.0f, 1e-4f);
    EXPECT_TRUE(ApproxEqual(aa.axis, axis, 1e-5f)) << aa.axis;
    // A zero axis defines no turn, and the result is exactly identity.
    EXPECT_EQ(Quat::AngleAxis(30, Vec3::Zero()), Quat::Identity());
    EXPECT_EQ(Quat::Identity().ToAxisAngle().degrees, 0.0f);
}

TEST(Quat, AngleBetweenOrientations) {
    const Quat q = Quat::AngleAxis(30, Vec3::Right());
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), q), 30.0f, 1e-4f);
    // The two signs are one orientation, so the angle between them is 0.
    EXPECT_NEAR(Quat::Angle(q, -q), 0.0f, 1e-4f);
    // A turn of 270 is reached by 90 the other way, and the smaller angle is reported.
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::AngleAxis(270, Vec3::Up())), 90.0f, 1e-4f);
    // The cosine of half this angle differs from 1 by about 4e-9, which a float rounds away; an
    // angle taken only from the acos of a float dot product would read 0.
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::AngleAxis(0.01f, Vec3::Up())), 0.01f, 1e-5f);
}

TEST(Quat, NlerpClampsWeight) {
    const Quat a = Quat::Euler(10, 20, 0);
    const Quat b = Quat::Euler(-40, 80, 15);
    EXPECT_TRUE(ApproxEqual(Quat::Nlerp(a, b, 1.7f), b, 1e-6f));
    EXPECT_TRUE(ApproxEqual(Quat::Nlerp(a, b, -1.0f), a, 1e-6f));
    EXPECT_TRUE(ApproxEqual(Quat::Lerp(a, b, 2.0f), b, 1e-6f));
    // The dot product with itself is the squared length. A plain blend of two different unit
    // quaternions is shorter than 1, so this shows that the result was normalized.
    EXPECT_NEAR(Quat::Nlerp(a, b, 0.3f).Dot(Quat::Nlerp(a, b, 0.3f)), 1.0f, 1e-6f);
}

TEST(Quat, InterpolationTakesShorterWay) {
    // 10 and 350 degrees of yaw are 20 degrees apart through 0, and their quaternions have a negative dot.
    const Quat a = Quat::Euler(0, 10, 0);
    const Quat b = Quat::Euler(0, 350, 0);
    // A precondition: the shorter way only needs a sign flip when the dot product is negative, so
    // without this the checks below would prove little.
    ASSERT_LT(a.Dot(b), 0.0f);
    EXPECT_TRUE(ApproxEqual(Quat::Nlerp(a, b, 0.5f), Quat::Identity(), 1e-6f));
    EXPECT_TRUE(ApproxEqual(Quat::Slerp(a, b, 0.5f), Quat::Identity(), 1e-6f));
    // The negated target is still a yaw of 90, so halfway is 45.
    EXPECT_TRUE(ApproxEqual(Quat::Nlerp(Quat::Identity(), -Quat::AngleAxis(90, Vec3::Up()), 0.5f),
                            Quat::AngleAxis(45, Vec3::Up()), 1e-6f));
}

TEST(Quat, SlerpKeepsConstantAngularSpeed) {
    const Quat b = Quat::AngleAxis(120, Vec3::Up());
    // A quarter of 120 is 30. Normalized linear blending would give about 27.8 here, far outside
    // the tolerance.
    EXPECT_TRUE(ApproxEqual(Quat::Slerp(Quat::Identity(), b, 0.25f), Quat::AngleAxis(30, Vec3::Up()), 1e-6f));
    EXPECT_TRUE(ApproxEqual(Quat::Slerp(Quat::Identity(), b, 3.0f), b, 1e-6f));
    // Equal inputs have no angle between them, and the usual formula would divide by its sine,
    // which is zero.
    EXPECT_TRUE(ApproxEqual(Quat::Slerp(b, b, 0.5f), b, 1e-6f));
}

TEST(Quat, RotateTowardsStopsAtTarget) {
    const Quat to = Quat::AngleAxis(90, Vec3::Up());
    EXPECT_TRUE(
        ApproxEqual(Quat::RotateTowards(Quat::Identity(), to, 30), Quat::AngleAxis(30, Vec3::Up()), 1e-6f));
    // A limit beyond the remaining 90 degrees returns the target itself, hence the exact
    // comparison.
    EXPECT_EQ(Quat::RotateTowards(Quat::Identity(), to, 200), to);
}

TEST(Quat, ApproxEqualTreatsNegationAsSame) {
    const Quat q = Quat::Euler(30, 45, 60);
    EXPECT_TRUE(ApproxEqual(q, -q));
    // Operator == compares the components as they are, so it tells the two signs apart where
    // ApproxEqual does not.
    EXPECT_FALSE(q == -q);
    EXPECT_FALSE(ApproxEqual(q, Quat::Euler(30, 46, 60)));
}

struct LookCase {
    Vec3 forward;
    Vec3 up;
    Quat expected;
};

class LookRotationTest : public testing::TestWithParam<LookCase> {};

TEST_P(LookRotationTest, PointsForwardWithUpNearHint) {
    const LookCase& c = GetParam();
    const Quat q = Quat::LookRotation(c.forward, c.up);
    // Degenerate directions can turn into NaN when normalized; stopping here names that cause
    // instead of a failed comparison.
    ASSERT_TRUE(IsFinite(q)) << q;
    EXPECT_TRUE(ApproxEqual(q, c.expected, 1e-5f)) << c.forward << " up " << c.up << " -> " << q;
    // A zero forward has no direction to check; its table row expects identity.
    if (c.forward != Vec3::Zero()) {
        EXPECT_TRUE(ApproxEqual(q.Forward(), c.forward.Normalized(), 1e-5f)) << q.Forward();
    }
}

// A hint of {0, 3, 3} loses its part along forward and leaves {0, 3, 0}, hence identity. When the
// hint is zero or parallel to a horizontal forward, the result is the one that world up would
// give. Looking straight up or down with an up hint gives a pure pitch.
INSTANTIATE_TEST_SUITE_P(Quat, LookRotationTest,
                         testing::Values(LookCase{Vec3::Forward(), Vec3::Up(), Quat::Identity()},
                                         LookCase{Vec3::Right(), Vec3::Up(), Quat::Euler(0, 90, 0)},
                                         LookCase{{0, 0, -5}, Vec3::Up(), Quat::Euler(0, 180, 0)},
                                         LookCase{Vec3::Forward(), Vec3::Right(), Quat::Euler(0, 0, -90)},
                                         // a hint that is not perpendicular only decides the plane of up
                                         LookCase{Vec3::Forward(), {0, 3, 3}, Quat::Identity()},
                                         LookCase{Vec3::Down(), Vec3::Forward(), Quat::Euler(90, 0, 0)},
                                         // degenerate hints: zero, or parallel to forward
                                         LookCase{Vec3::Right(), Vec3::Zero(), Quat::Euler(0, 90, 0)},
                                         LookCase{Vec3::Right(), Vec3::Left(), Quat::Euler(0, 90, 0)},
                                         LookCase{Vec3::Up(), Vec3::Up(), Quat::Euler(-90, 0, 0)},
                                         LookCase{Vec3::Down(), Vec3::Up(), Quat::Euler(90, 0, 0)},
                                         LookCase{Vec3::Zero(), Vec3::Up(), Quat::Identity()}));

TEST(Quat, LookRotationUpIsClosestToHint) {
    // The dot product of these two is about -0.68, far from perpendicular, so the hint cannot
    // simply be used as the up axis.
    const Vec3 forward = Vec3{1, -2, 3}.Normalized();
    const Vec3 hint = Vec3{0.2f, 1, -0.3f}.Normalized();
    const Quat q = Quat::LookRotation(forward, hint);
    // The order of the cross product matters: up cross forward is right, and swapping the operands
    // would give left.
    EXPECT_TRUE(ApproxEqual(q.Right(), Vec3::Cross(hint, forward).Normalized(), 1e-5f));
    // up is the hint with its forward part removed
    EXPECT_TRUE(ApproxEqual(q.Up(), (hint - forward * Vec3::Dot(hint, forward)).Normalized(), 1e-5f));
}
