#include "engine/math/Quat.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr double DEG2RAD_D = 3.14159265358979323846 / 180.0;
constexpr double RAD2DEG_D = 180.0 / 3.14159265358979323846;

struct QuatD {
    double x, y, z, w;
};

QuatD Mul(const QuatD& a, const QuatD& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat ToFloat(const QuatD& q) {
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z),
            static_cast<float>(q.w)};
}

// Unit quaternion in double; false for a zero (or non-finite) quaternion.
bool NormalizeD(const Quat& q, QuatD& out) {
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double n = std::sqrt(x * x + y * y + z * z + w * w);
    if (!(n > 1e-30) || !std::isfinite(n)) {
        return false;
    }
    out = {x / n, y / n, z / n, w / n};
    return true;
}

// Wraps degrees into [0, 360) and narrows to float; a value that rounds up to 360 becomes 0.
float Wrap360(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0) {
        d += 360.0;
    } else if (d == 0.0) {
        d = 0.0; // no negative zero
    }
    const float f = static_cast<float>(d);
    return f >= 360.0f ? 0.0f : f;
}

struct Vec3D {
    double x, y, z;
};

Vec3D CrossD(const Vec3D& a, const Vec3D& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double LengthD(const Vec3D& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
Vec3D ScaleD(const Vec3D& v, double s) {
    return {v.x * s, v.y * s, v.z * s};
}

// Quaternion of the rotation matrix whose columns are the orthonormal axes r, u, f.
QuatD FromAxes(const Vec3D& r, const Vec3D& u, const Vec3D& f) {
    const double m00 = r.x, m10 = r.y, m20 = r.z;
    const double m01 = u.x, m11 = u.y, m21 = u.z;
    const double m02 = f.x, m12 = f.y, m22 = f.z;
    const double trace = m00 + m11 + m22;
    // Take the square root of the largest of the four candidates so that it is never near zero.
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        return {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
    }
    if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        return {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        return {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
    }
    const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
    return {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
}

} // namespace

Quat Quat::Euler(const Vec3& degrees) {
    const double hx = degrees.x * DEG2RAD_D * 0.5;
    const double hy = degrees.y * DEG2RAD_D * 0.5;
    const double hz = degrees.z * DEG2RAD_D * 0.5;
    const QuatD qx{std::sin(hx), 0, 0, std::cos(hx)};
    const QuatD qy{0, std::sin(hy), 0, std::cos(hy)};
    const QuatD qz{0, 0, std::sin(hz), std::cos(hz)};
    // R = Ry * Rx * Rz: roll is applied first, yaw last.
    return ToFloat(Mul(Mul(qy, qx), qz));
}

// Read-back rule. With R = Ry(y) Rx(x) Rz(z) (row, column):
//   R[1][2] = -sin x, R[0][2] = sin y cos x, R[2][2] = cos y cos x, R[1][0] = cos x sin z, R[1][1] = cos x
//   cos z.
// So x = asin(-R[1][2]) in [-90, 90], y = atan2(R[0][2], R[2][2]), z = atan2(R[1][0], R[1][1]); at the
// gimbal (cos x = 0) z is 0 and y = atan2(-R[2][0], R[0][0]). Each is then wrapped into [0, 360).
//
// The steps below compute the same triple in a better-conditioned way, in double:
//   1. y from R[0][2] and R[2][2] (or, at the gimbal, from R[2][0] and R[0][0]).
//   2. M = Ry(-y) * R, which is Rx(x) * Rz(z). x = atan2(-M[1][2], M[2][2]) equals asin(-R[1][2]) but
//      keeps its precision near +-90; z = atan2(-M[0][1], M[0][0]) equals atan2(R[1][0], R[1][1]) but
//      does not lose precision as cos x shrinks, and absorbs the rounding of y, so that the triple always
//      rebuilds this orientation.
//   3. Wrap each into [0, 360).
Vec3 Quat::EulerAngles() const {
    QuatD q{};
    if (!NormalizeD(*this, q)) {
        return Vec3::Zero();
    }
    const double r00 = 1.0 - 2.0 * (q.y * q.y + q.z * q.z);
    const double r01 = 2.0 * (q.x * q.y - q.w * q.z);
    const double r02 = 2.0 * (q.x * q.z + q.w * q.y);
    const double r12 = 2.0 * (q.y * q.z - q.w * q.x);
    const double r20 = 2.0 * (q.x * q.z - q.w * q.y);
    const double r21 = 2.0 * (q.y * q.z + q.w * q.x);
    const double r22 = 1.0 - 2.0 * (q.x * q.x + q.y * q.y);

    // cos x; below this the orientation is taken as pitched straight up or down. Float inputs carry
    // rounding of about 1e-7 in these entries, well below the threshold.
    constexpr double GIMBAL_COS = 1e-5;
    const bool gimbal = std::hypot(r02, r22) < GIMBAL_COS;
    const double y = gimbal ? std::atan2(-r20, r00) : std::atan2(r02, r22);
    const double cy = std::cos(y), sy = std::sin(y);
    // M[2][2] = sin y R[0][2] + cos y R[2][2] = hypot(R[0][2], R[2][2]) (both ~0 at the gimbal).
    const double x = std::atan2(-r12, std::hypot(r02, r22));
    const double z = gimbal ? 0.0 : std::atan2(-(cy * r01 - sy * r21), cy * r00 - sy * r20);
    return {Wrap360(x * RAD2DEG_D), Wrap360(y * RAD2DEG_D), Wrap360(z * RAD2DEG_D)};
}

Quat Quat::AngleAxis(float degrees, const Vec3& axis) {
    const Vec3D a{axis.x, axis.y, axis.z};
    const double len = LengthD(a);
    if (!(len > 1e-30)) {
        return Identity();
    }
    const double half = degrees * DEG2RAD_D * 0.5;
    const double s = std::sin(half) / len;
    return ToFloat({a.x * s, a.y * s, a.z * s, std::cos(half)});
}

Quat::AxisAngle Quat::ToAxisAngle() const {
    QuatD q{};
    if (!NormalizeD(*this, q)) {
        return {};
    }
    const double s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (s < 1e-12) {
        return {};
    }
    AxisAngle out;
    out.degrees = static_cast<float>(2.0 * std::atan2(s, q.w) * RAD2DEG_D);
    out.axis = {static_cast<float>(q.x / s), static_cast<float>(q.y / s), static_cast<float>(q.z / s)};
    return out;
}

Quat Quat::LookRotation(const Vec3& forward, const Vec3& up) {
    // 1. Forward axis; no direction means no turn.
    Vec3D f{forward.x, forward.y, forward.z};
    const double fl = LengthD(f);
    if (!(fl > 1e-30) || !std::isfinite(fl)) {
        return Identity();
    }
    f = ScaleD(f, 1.0 / fl);
    // 2. Right = up x forward with the first usable hint: the caller's, the world up, and for a vertical
    //    forward the up a plain pitch gives (back when looking up, forward when looking down).
    const Vec3D hints[3] = {{up.x, up.y, up.z}, {0, 1, 0}, {0, 0, f.y > 0 ? -1.0 : 1.0}};
    Vec3D r{1, 0, 0};
    for (const Vec3D& hint : hints) {
        const double hl = LengthD(hint);
        if (!(hl > 1e-30) || !std::isfinite(hl)) {
            continue;
        }
        const Vec3D c = CrossD(hint, f);
        const double cl = LengthD(c);
        if (cl > 1e-6 * hl) {
            r = ScaleD(c, 1.0 / cl);
            break;
        }
    }
    // 3. Up completes the orthonormal frame, as close to the hint as forward allows.
    const Vec3D u = CrossD(f, r);
    return ToFloat(FromAxes(r, u, f));
}

Quat Quat::Normalized() const {
    QuatD q{};
    if (!NormalizeD(*this, q)) {
        return Identity();
    }
    return ToFloat(q);
}

Quat Quat::Inverse() const {
    const float n2 = Dot(*this);
    if (!(n2 > 1e-30f)) {
        return Identity();
    }
    return {-x / n2, -y / n2, -z / n2, w / n2};
}

float Quat::Angle(const Quat& a, const Quat& b) {
    QuatD qa{}, qb{};
    if (!NormalizeD(a, qa) || !NormalizeD(b, qb)) {
        return 0.0f;
    }
    // The relative turn conj(a) * b; atan2 keeps small angles precise where acos(dot) would not.
    const QuatD rel = Mul({-qa.x, -qa.y, -qa.z, qa.w}, qb);
    const double s = std::sqrt(rel.x * rel.x + rel.y * rel.y + rel.z * rel.z);
    return static_cast<float>(2.0 * std::atan2(s, std::fabs(rel.w)) * RAD2DEG_D);
}

Quat Quat::Nlerp(const Quat& a, const Quat& b, float t) {
    const float w = Clamp01(t);
    const Quat bb = a.Dot(b) < 0.0f ? -b : b;
    return Quat{a.x + (bb.x - a.x) * w, a.y + (bb.y - a.y) * w, a.z + (bb.z - a.z) * w,
                a.w + (bb.w - a.w) * w}
        .Normalized();
}

Quat Quat::Slerp(const Quat& a, const Quat& b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

Quat Quat::SlerpUnclamped(const Quat& a, const Quat& b, float t) {
    QuatD qa{}, qb{};
    if (!NormalizeD(a, qa) || !NormalizeD(b, qb)) {
        return Nlerp(a, b, t);
    }
    double d = qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w;
    if (d < 0.0) {
        qb = {-qb.x, -qb.y, -qb.z, -qb.w};
        d = -d;
    }
    double wa = 1.0 - t, wb = t;
    // Nearly equal orientations: linear weights are exact enough and avoid dividing by sin(theta) ~ 0.
    if (d < 0.9999995) {
        const double theta = std::acos(std::min(d, 1.0));
        const double st = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / st;
        wb = std::sin(t * theta) / st;
    }
    const QuatD r{qa.x * wa + qb.x * wb, qa.y * wa + qb.y * wb, qa.z * wa + qb.z * wb, qa.w * wa + qb.w * wb};
    return ToFloat(r).Normalized();
}

Quat Quat::RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f || maxDegrees >= angle) {
        return to;
    }
    return SlerpUnclamped(from, to, maxDegrees / angle);
}

bool ApproxEqual(const Quat& a, const Quat& b, float eps) {
    const auto maxDiff = [](const Quat& p, const Quat& q) {
        return std::max(
            {std::fabs(p.x - q.x), std::fabs(p.y - q.y), std::fabs(p.z - q.z), std::fabs(p.w - q.w)});
    };
    return std::min(maxDiff(a, b), maxDiff(a, -b)) <= eps;
}

} // namespace Engine
