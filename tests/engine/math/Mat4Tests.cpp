/*
 * Checks 4x4 matrices against results obtained another way: vector and quaternion arithmetic,
 * products with an inverse, or box corners worked out by hand. The cases go from storage layout
 * through composition and inversion to projections and the view matrix. Points are column vectors,
 * so in a product the right-hand matrix acts first. Tolerances grow with the amount of float
 * arithmetic involved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/math/Mat4.h"

using namespace Engine;

namespace {

// Lets a matrix be written row by row as on paper; writing through (row, col) keeps this
// independent of the storage order.
Mat4 FromRows(const float (&rows)[4][4]) {
    Mat4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            r(row, col) = rows[row][col];
        }
    }
    return r;
}

} // namespace

TEST(Mat4, StorageIsColumnMajor) {
    const Mat4 t = Mat4::Translate({1, 2, 3});
    // An element sits at col * 4 + row, so the translation in column 3 fills 12, 13 and 14, and
    // t(0, 3) is m[12].
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    EXPECT_EQ(t(0, 3), 1.0f);
    EXPECT_THROW((void)t(4, 0), std::out_of_range);
    EXPECT_THROW((void)t(0, -1), std::out_of_range);
}

TEST(Mat4, TrsScalesThenRotatesThenMoves) {
    const Vec3 pos{1, -2, 3};
    const Quat rot = Quat::Euler(30, 45, 60);
    const Vec3 scale{2, 3, 0.5f};
    const Mat4 m = Mat4::TRS(pos, rot, scale);
    const Vec3 p{0.5f, 1, -4};
    // Scaling p gives (1, 3, -2), which is then rotated and moved.
    EXPECT_TRUE(ApproxEqual(m.MultiplyPoint(p), pos + rot * Vec3::Scale(scale, p), 1e-5f));
    // A vector is a direction, so the translation must not show up in it.
    EXPECT_TRUE(ApproxEqual(m.MultiplyVector(p), rot * Vec3::Scale(scale, p), 1e-5f));
    EXPECT_TRUE(ApproxEqual(m, Mat4::Translate(pos) * Mat4::Rotate(rot) * Mat4::Scale(scale), 1e-6f));
}

TEST(Mat4, ProductComposesRightFirst) {
    const Mat4 a = Mat4::TRS({1, 0, 0}, Quat::Euler(0, 90, 0), Vec3::One());
    const Mat4 b = Mat4::TRS({0, 0, 2}, Quat::Euler(90, 0, 0), {1, 2, 1});
    const Vec3 p{1, 2, 3};
    // b takes p to (1, -3, 6) and a takes that to (7, -3, -1). In the other order the result would
    // be (4, 1, 6), so a swapped product cannot pass.
    EXPECT_TRUE(ApproxEqual((a * b).MultiplyPoint(p), a.MultiplyPoint(b.MultiplyPoint(p)), 1e-5f));
    EXPECT_EQ(a * Mat4::Identity(), a);
}

TEST(Mat4, InverseOfGeneralMatrices) {
    const Mat4 trs = Mat4::TRS({4, -1, 2}, Quat::Euler(10, 200, -35), {2, 0.5f, 3});
    // Unlike trs, a projection has a last row other than 0, 0, 0, 1, so an inverse meant only for
    // affine matrices would fail on it.
    const Mat4 proj = Mat4::Perspective(60, 1.5f, 0.3f, 100);
    const Mat4 dense = FromRows({{2, 1, 0, 3}, {-1, 4, 2, 0}, {0.5f, 0, 3, -2}, {1, 2, -1, 5}});
    for (const Mat4& m : {trs, proj, dense, proj * trs}) {
        const Mat4 inv = m.Inverse();
        EXPECT_TRUE(ApproxEqual(m * inv, Mat4::Identity(), 1e-4f)) << m * inv;
        EXPECT_TRUE(ApproxEqual(inv * m, Mat4::Identity(), 1e-4f)) << inv * m;
    }
    const Vec3 p{0.3f, 7, -2};
    EXPECT_TRUE(ApproxEqual(trs.Inverse().MultiplyPoint(trs.MultiplyPoint(p)), p, 1e-4f));
    // Expanding along the first row: 2 * 44 - 1 * (-22) + 0 - 3 * 22 = 44.
    EXPECT_NEAR(dense.Determinant(), 44.0f, 1e-4f);
}

TEST(Mat4, SingularMatrixHasNoInverse) {
    const Mat4 flat = Mat4::Scale({1, 0, 1});
    // Preset to a known value to show that a failed TryInverse leaves its output alone.
    Mat4 out = Mat4::Identity();
    EXPECT_FALSE(flat.TryInverse(out));
    EXPECT_EQ(out, Mat4::Identity());
    EXPECT_THROW((void)flat.Inverse(), std::invalid_argument);
    EXPECT_THROW((void)Mat4{}.Inverse(), std::invalid_argument);
}

TEST(Mat4, OrthoMapsViewBoxToClipCube) {
    // The box is 10 wide, 4 high and 10 deep with its centre at (1, 1, 5.5), which is why that
    // point maps to the origin. Near goes to -1 and far to +1.
    const Mat4 m = Mat4::Ortho(-4, 6, -1, 3, 0.5f, 10.5f);
    const struct {
        Vec3 view, clip;
    } cases[] = {{{-4, -1, 0.5f}, {-1, -1, -1}},
                 {{6, 3, 10.5f}, {1, 1, 1}},
                 {{1, 1, 5.5f}, {0, 0, 0}},
                 {{6, -1, 0.5f}, {1, -1, -1}}};
    for (const auto& c : cases) {
        EXPECT_TRUE(ApproxEqual(m.MultiplyPoint(c.view), c.clip, 1e-5f))
            << c.view << " -> " << m.MultiplyPoint(c.view);
    }
    // A box without width or depth would mean dividing by zero.
    EXPECT_THROW(Mat4::Ortho(1, 1, 0, 1, 0, 1), std::invalid_argument);
    EXPECT_THROW(Mat4::Ortho(0, 1, 0, 1, 2, 2), std::invalid_argument);
}

TEST(Mat4, PerspectiveMapsFrustumToClipCube) {
    const float fov = 60, aspect = 2, n = 0.5f, f = 50;
    const Mat4 m = Mat4::Perspective(fov, aspect, n, f);
    const float h = std::tan(fov * 0.5f * DEG2RAD); // half height per unit of depth
    // MultiplyPoint has to divide by w for these to hold. At depth 10 the corner tested below is
    // near (11.55, 5.77) before projection and must land on (1, 1).
    EXPECT_TRUE(ApproxEqual(m.MultiplyPoint({0, 0, n}), {0, 0, -1}, 1e-5f));
    EXPECT_TRUE(ApproxEqual(m.MultiplyPoint({0, 0, f}), {0, 0, 1}, 1e-4f));
    // top-right corner of the frustum at depth 10 (the camera looks along +z)
    EXPECT_TRUE(ApproxEqual(m.MultiplyPoint({10 * h * aspect, 10 * h, 10}),
                            {1, 1, m.MultiplyPoint({0, 0, 10}).z}, 1e-5f));
    EXPECT_THROW(Mat4::Perspective(0, 1, 0.1f, 10), std::invalid_argument);
    EXPECT_THROW(Mat4::Perspective(60, 1, 0, 10), std::invalid_argument);
    EXPECT_THROW(Mat4::Perspective(60, 1, 1, 1), std::invalid_argument);
    EXPECT_THROW(Mat4::Perspective(60, -1, 0.1f, 10), std::invalid_argument);
}

TEST(Mat4, LookAtIsInverseOfCameraPlacement) {
    const Vec3 eye{3, 4, -5};
    const Vec3 target{0, 1, 2};
    const Mat4 view = Mat4::LookAt(eye, target);
    EXPECT_TRUE(ApproxEqual(view.MultiplyPoint(eye), Vec3::Zero(), 1e-5f));
    // The target ends up straight ahead on +z at its true distance, sqrt(9 + 9 + 49), about 8.19.
    EXPECT_TRUE(ApproxEqual(view.MultiplyPoint(target), {0, 0, Vec3::Distance(eye, target)}, 1e-5f));
    // The placement takes camera space to world space; the view matrix goes the other way.
    const Mat4 placement = Mat4::TRS(eye, Quat::LookRotation(target - eye), Vec3::One());
    EXPECT_TRUE(ApproxEqual(view, placement.Inverse(), 1e-5f));
}
