// 4x4 float matrix for transforms and cameras.
//
// Storage is column-major (m[column * 4 + row]) so that the array can go to GL as it is. Vectors are
// columns: M * p transforms p, and (A * B) * p == A * (B * p).
//
// Cameras: view space has x right, y up and z forward (the camera looks along its +z). The projections
// map view space to GL-style clip space: after the divide by w, x and y in [-1, 1] and depth in [-1, 1]
// with the near plane at -1 and the far plane at +1. Because the camera looks along +z no axis flip is
// needed: GL's normalised device space is x right, y up, z into the screen as well.
#pragma once

#include <array>
#include <ostream>

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace Engine {

struct Mat4 {
    std::array<float, 16> m{}; // column-major; zero when default-constructed

    static Mat4 Identity();
    static Mat4 Translate(const Vec3& t);
    static Mat4 Rotate(const Quat& q);
    static Mat4 Scale(const Vec3& s);
    // Translation * rotation * scale: scales first, then rotates, then moves.
    static Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale);

    // Orthographic projection of the view box [left, right] x [bottom, top] x [nearPlane, farPlane].
    // Throws std::invalid_argument when a pair of bounds is equal.
    static Mat4 Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane);
    // Perspective projection, vertical field of view in degrees. Throws std::invalid_argument unless
    // 0 < fovY < 180, aspect > 0 and 0 < nearPlane < farPlane.
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    // View matrix (world to view space) of a camera at eye looking at target, up as close as possible to
    // the hint. Same orientation rule as Quat::LookRotation.
    static Mat4 LookAt(const Vec3& eye, const Vec3& target, const Vec3& up = Vec3::Up());

    // Element at (row, column), both 0..3; throws std::out_of_range otherwise.
    float operator()(int row, int column) const;
    float& operator()(int row, int column);

    // Transforms a point: full 4x4 product followed by the divide by w (w is 1 for affine matrices).
    Vec3 MultiplyPoint(const Vec3& p) const;
    // Transforms a direction by the upper 3x3 part (no translation).
    Vec3 MultiplyVector(const Vec3& v) const;

    float Determinant() const;
    // General inverse. Throws std::invalid_argument when the matrix is singular.
    Mat4 Inverse() const;
    // General inverse; false (and out untouched) when the matrix is singular.
    bool TryInverse(Mat4& out) const;

    bool operator==(const Mat4&) const = default;
};

Mat4 operator*(const Mat4& a, const Mat4& b);

// Element-wise comparison with an absolute tolerance.
bool ApproxEqual(const Mat4& a, const Mat4& b, float eps = 1e-4f);

std::ostream& operator<<(std::ostream& os, const Mat4& m);

} // namespace Engine
