/*
 * Builds transform, projection and view matrices, applies them to points and directions, and
 * multiplies and inverts them. The builders fill a zeroed or identity matrix through Index, the
 * one place that turns (row, column) into the column-major offset, apart from the product and the
 * stream output, which spell the same formula out. Determinant and TryInverse share one set of 2x2
 * minors computed in double, and Inverse is TryInverse with failure turned into an exception.
 */
#include "engine/math/Mat4.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace Engine {

namespace {

// Does no range check; the public element operators call CheckElement first, and the other callers
// use indices known to be within 0..3. Index(0, 3), the x translation, is 12.
constexpr int Index(int row, int column) {
    return column * 4 + row;
}

void CheckElement(int row, int column) {
    if (row < 0 || row > 3 || column < 0 || column > 3) {
        throw std::out_of_range("Mat4: no element (" + std::to_string(row) + ", " + std::to_string(column) +
                                ")");
    }
}

} // namespace

Mat4 Mat4::Identity() {
    Mat4 r;
    r.m[Index(0, 0)] = r.m[Index(1, 1)] = r.m[Index(2, 2)] = r.m[Index(3, 3)] = 1.0f;
    return r;
}

Mat4 Mat4::Translate(const Vec3& t) {
    Mat4 r = Identity();
    r.m[Index(0, 3)] = t.x;
    r.m[Index(1, 3)] = t.y;
    r.m[Index(2, 3)] = t.z;
    return r;
}

Mat4 Mat4::Rotate(const Quat& rotation) {
    // The formula below yields a pure rotation only for a unit quaternion; any other length would
    // mix in scaling or shear. Normalized returns the identity for a zero quaternion, so that case
    // gives the identity matrix.
    const Quat q = rotation.Normalized();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Mat4 r = Identity();
    r.m[Index(0, 0)] = 1.0f - 2.0f * (yy + zz);
    r.m[Index(0, 1)] = 2.0f * (xy - wz);
    // A 90 degree turn about y has y = w = 0.7071, so this element is 1 and (2, 0) is -1: +z turns
    // to +x.
    r.m[Index(0, 2)] = 2.0f * (xz + wy);
    r.m[Index(1, 0)] = 2.0f * (xy + wz);
    r.m[Index(1, 1)] = 1.0f - 2.0f * (xx + zz);
    r.m[Index(1, 2)] = 2.0f * (yz - wx);
    r.m[Index(2, 0)] = 2.0f * (xz - wy);
    r.m[Index(2, 1)] = 2.0f * (yz + wx);
    r.m[Index(2, 2)] = 1.0f - 2.0f * (xx + yy);
    return r;
}

Mat4 Mat4::Scale(const Vec3& s) {
    Mat4 r = Identity();
    r.m[Index(0, 0)] = s.x;
    r.m[Index(1, 1)] = s.y;
    r.m[Index(2, 2)] = s.z;
    return r;
}

Mat4 Mat4::TRS(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    // Rotation columns scaled by the matching scale factor, translation in the last column.
    Mat4 r = Rotate(rotation);
    // Scaling column c is the same as multiplying by Scale(scale) on the right, without a full
    // matrix product. A zero factor clears its column and makes the result singular.
    const float s[3] = {scale.x, scale.y, scale.z};
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) {
            r.m[Index(row, c)] *= s[c];
        }
    }
    r.m[Index(0, 3)] = position.x;
    r.m[Index(1, 3)] = position.y;
    r.m[Index(2, 3)] = position.z;
    return r;
}

Mat4 Mat4::Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane) {
    // Only equal bounds are rejected, as they would divide by zero. Swapped bounds are accepted
    // and mirror that axis.
    if (left == right || bottom == top || nearPlane == farPlane) {
        throw std::invalid_argument("Mat4::Ortho: empty view box (left " + std::to_string(left) + ", right " +
                                    std::to_string(right) + ", bottom " + std::to_string(bottom) + ", top " +
                                    std::to_string(top) + ", near " + std::to_string(nearPlane) + ", far " +
                                    std::to_string(farPlane) + ")");
    }
    Mat4 r = Identity();
    r.m[Index(0, 0)] = 2.0f / (right - left);
    r.m[Index(1, 1)] = 2.0f / (top - bottom);
    r.m[Index(2, 2)] = 2.0f / (farPlane - nearPlane);
    // The offset moves the middle of the box to 0. With left 0 and right 800 the scale is 0.0025
    // and the offset -1, so x = 0 maps to -1 and x = 800 to +1.
    r.m[Index(0, 3)] = -(right + left) / (right - left);
    r.m[Index(1, 3)] = -(top + bottom) / (top - bottom);
    r.m[Index(2, 3)] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return r;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    // The comparisons are written as negated conditions so that a NaN argument fails them and
    // throws too.
    if (!(fovYDegrees > 0.0f && fovYDegrees < 180.0f) || !(aspect > 0.0f) || !(nearPlane > 0.0f) ||
        !(farPlane > nearPlane)) {
        throw std::invalid_argument("Mat4::Perspective: bad frustum (fov " + std::to_string(fovYDegrees) +
                                    ", aspect " + std::to_string(aspect) + ", near " +
                                    std::to_string(nearPlane) + ", far " + std::to_string(farPlane) + ")");
    }
    // Clip w is the view depth z; depth maps near -> -1 and far -> +1 after the divide.
    const float f = 1.0f / std::tan(fovYDegrees * DEG2RAD * 0.5f);
    // Starts from zero rather than Identity(), because element (3, 3) must stay 0 for clip w to be
    // exactly the view depth.
    Mat4 r;
    r.m[Index(0, 0)] = f / aspect;
    r.m[Index(1, 1)] = f;
    r.m[Index(2, 2)] = (farPlane + nearPlane) / (farPlane - nearPlane);
    // With near 1 and far 3, elements (2, 2) and (2, 3) are 2 and -3: depth 1 gives (2 - 3) / 1 =
    // -1 and depth 3 gives (6 - 3) / 3 = +1. In between it is not linear: depth 2 already gives
    // 0.5.
    r.m[Index(2, 3)] = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
    r.m[Index(3, 2)] = 1.0f;
    return r;
}

Mat4 Mat4::LookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
    // The camera's world matrix is T(eye) * R; its inverse is R^T * T(-eye), written out directly.
    const Quat q = Quat::LookRotation(target - eye, up);
    const Vec3 axes[3] = {q.Right(), q.Up(), q.Forward()};
    Mat4 r = Identity();
    // The camera axes go into rows, not columns, which transposes the rotation and so inverts it.
    // The dot product in the last column makes eye itself map to the origin.
    for (int row = 0; row < 3; ++row) {
        r.m[Index(row, 0)] = axes[row].x;
        r.m[Index(row, 1)] = axes[row].y;
        r.m[Index(row, 2)] = axes[row].z;
        r.m[Index(row, 3)] = -Vec3::Dot(axes[row], eye);
    }
    return r;
}

float Mat4::operator()(int row, int column) const {
    CheckElement(row, column);
    return m[Index(row, column)];
}

float& Mat4::operator()(int row, int column) {
    CheckElement(row, column);
    return m[Index(row, column)];
}

Vec3 Mat4::MultiplyPoint(const Vec3& p) const {
    const float x = m[Index(0, 0)] * p.x + m[Index(0, 1)] * p.y + m[Index(0, 2)] * p.z + m[Index(0, 3)];
    const float y = m[Index(1, 0)] * p.x + m[Index(1, 1)] * p.y + m[Index(1, 2)] * p.z + m[Index(1, 3)];
    const float z = m[Index(2, 0)] * p.x + m[Index(2, 1)] * p.y + m[Index(2, 2)] * p.z + m[Index(2, 3)];
    const float w = m[Index(3, 0)] * p.x + m[Index(3, 1)] * p.y + m[Index(3, 2)] * p.z + m[Index(3, 3)];
    if (w == 1.0f || w == 0.0f) {
        // Affine matrices need no divide; a point on the camera plane has no projection and is left as is.
        return {x, y, z};
    }
    return {x / w, y / w, z / w};
}

// The bottom row is ignored and nothing is divided or normalised, so scale changes the length of
// the result. Surface normals under non-uniform scale need the inverse transpose instead.
Vec3 Mat4::MultiplyVector(const Vec3& v) const {
    return {m[Index(0, 0)] * v.x + m[Index(0, 1)] * v.y + m[Index(0, 2)] * v.z,
            m[Index(1, 0)] * v.x + m[Index(1, 1)] * v.y + m[Index(1, 2)] * v.z,
            m[Index(2, 0)] * v.x + m[Index(2, 1)] * v.y + m[Index(2, 2)] * v.z};
}

namespace {

// 2x2 minors of the top two rows (s) and of the bottom two rows (c), shared by the determinant and the
// inverse (Laplace expansion along the two row pairs). Computed in double.
struct Minors {
    // Both arrays list the column pairs in the order 01, 02, 03, 12, 13, 23; the determinant and
    // the inverse rely on this order.
    double s[6];
    double c[6];
    double det;
};

Minors ComputeMinors(const Mat4& mat) {
    const auto a = [&mat](int row, int column) { return static_cast<double>(mat.m[Index(row, column)]); };
    Minors r{};
    r.s[0] = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    r.s[1] = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    r.s[2] = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    r.s[3] = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    r.s[4] = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    r.s[5] = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    r.c[0] = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    r.c[1] = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    r.c[2] = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    r.c[3] = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    r.c[4] = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    r.c[5] = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    // Each top minor meets the bottom minor of the two remaining columns, hence indices that add
    // up to 5. For the identity only s[0] * c[5] = 1 is left.
    r.det = r.s[0] * r.c[5] - r.s[1] * r.c[4] + r.s[2] * r.c[3] + r.s[3] * r.c[2] - r.s[4] * r.c[1] +
            r.s[5] * r.c[0];
    return r;
}

} // namespace

// Narrowing to float can underflow: Scale by 1e-16 on each axis has determinant 1e-48, which reads
// as 0 here although TryInverse still succeeds. Don't use this value to predict whether an inverse
// exists.
float Mat4::Determinant() const {
    return static_cast<float>(ComputeMinors(*this).det);
}

bool Mat4::TryInverse(Mat4& out) const {
    const Minors mn = ComputeMinors(*this);
    // Compares with exactly zero, without a tolerance, so a nearly singular matrix is still
    // inverted and may give huge elements. The isfinite test turns away matrices with NaN or
    // infinite determinants.
    if (mn.det == 0.0 || !std::isfinite(mn.det)) {
        return false;
    }
    const auto a = [this](int row, int column) { return static_cast<double>(m[Index(row, column)]); };
    const double* s = mn.s;
    const double* c = mn.c;
    const double inv = 1.0 / mn.det;
    // Adjugate (transposed cofactors) divided by the determinant.
    const double b[4][4] = {
        {a(1, 1) * c[5] - a(1, 2) * c[4] + a(1, 3) * c[3], -a(0, 1) * c[5] + a(0, 2) * c[4] - a(0, 3) * c[3],
         a(3, 1) * s[5] - a(3, 2) * s[4] + a(3, 3) * s[3], -a(2, 1) * s[5] + a(2, 2) * s[4] - a(2, 3) * s[3]},
        {-a(1, 0) * c[5] + a(1, 2) * c[2] - a(1, 3) * c[1], a(0, 0) * c[5] - a(0, 2) * c[2] + a(0, 3) * c[1],
         -a(3, 0) * s[5] + a(3, 2) * s[2] - a(3, 3) * s[1], a(2, 0) * s[5] - a(2, 2) * s[2] + a(2, 3) * s[1]},
        {a(1, 0) * c[4] - a(1, 1) * c[2] + a(1, 3) * c[0], -a(0, 0) * c[4] + a(0, 1) * c[2] - a(0, 3) * c[0],
         a(3, 0) * s[4] - a(3, 1) * s[2] + a(3, 3) * s[0], -a(2, 0) * s[4] + a(2, 1) * s[2] - a(2, 3) * s[0]},
        {-a(1, 0) * c[3] + a(1, 1) * c[1] - a(1, 2) * c[0], a(0, 0) * c[3] - a(0, 1) * c[1] + a(0, 2) * c[0],
         -a(3, 0) * s[3] + a(3, 1) * s[1] - a(3, 2) * s[0], a(2, 0) * s[3] - a(2, 1) * s[1] + a(2, 2) * s[0]},
    };
    Mat4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            r.m[Index(row, col)] = static_cast<float>(b[row][col] * inv);
        }
    }
    // Written only after every element has been computed, so out may be the matrix being inverted.
    out = r;
    return true;
}

Mat4 Mat4::Inverse() const {
    Mat4 r;
    if (!TryInverse(r)) {
        throw std::invalid_argument("Mat4::Inverse: the matrix is singular");
    }
    return r;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // Row of a times column of b. Summing into a separate r leaves both operands
                // intact, so a = a * b works.
                sum += a.m[k * 4 + row] * b.m[col * 4 + k];
            }
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}

bool ApproxEqual(const Mat4& a, const Mat4& b, float eps) {
    for (int i = 0; i < 16; ++i) {
        // The negated <= makes a NaN difference count as unequal. Matching infinities fail as
        // well, because their difference is NaN.
        if (!(std::fabs(a.m[i] - b.m[i]) <= eps)) {
            return false;
        }
    }
    return true;
}

// Prints row by row although storage runs by column, so a translation shows up as the last number
// of the first three rows.
std::ostream& operator<<(std::ostream& os, const Mat4& mat) {
    os << "Mat4[";
    for (int row = 0; row < 4; ++row) {
        os << (row ? "; " : "");
        for (int col = 0; col < 4; ++col) {
            os << (col ? ", " : "") << mat.m[col * 4 + row];
        }
    }
    return os << ']';
}

} // namespace Engine
