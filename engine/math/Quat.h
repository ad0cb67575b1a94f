// Orientation as a unit quaternion (x, y, z, w).
//
// Conventions (shared with the transforms):
//   - Axes: x right, y up, z forward. Rotations follow the right-hand rule about each axis, so a
//     positive yaw turns forward (+z) towards right (+x), a positive pitch turns forward down.
//   - Euler(x, y, z) in degrees is R = Ry(y) * Rx(x) * Rz(z): roll about z first, then pitch about x,
//     then yaw about y, all about the parent's fixed axes.
//   - EulerAngles() picks one triple for an orientation and wraps each angle into [0, 360); x comes
//     from asin, so it lies in [0, 90] or [270, 360). See Quat.cpp for the exact rule.
//   - a * b applies b first, then a. q * v rotates the vector v.
//   - Interpolation (Nlerp/Lerp, Slerp) clamps its weight to 0..1 and takes the shorter way round.
//
// Functions that build orientations (Euler, AngleAxis, LookRotation) work in double internally so that
// exact angles such as a half turn read back exactly.
#pragma once

#include <ostream>

#include "engine/math/Vec3.h"

namespace Engine {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }

    // Orientation of Euler angles in degrees, R = Ry(y) * Rx(x) * Rz(z).
    static Quat Euler(const Vec3& degrees);
    static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
    // Euler angles in degrees of this orientation, each in [0, 360).
    Vec3 EulerAngles() const;

    // Turn of `degrees` about `axis` (right-hand rule). A zero axis gives the identity.
    static Quat AngleAxis(float degrees, const Vec3& axis);

    struct AxisAngle {
        float degrees = 0; // 0..360
        Vec3 axis{1, 0, 0};
    };
    // The turn this orientation makes. The identity answers 0 degrees about +x.
    AxisAngle ToAxisAngle() const;

    // Orientation whose forward axis points along `forward` with its up axis as close as possible to
    // `up`; right = up x forward. A zero forward gives the identity. When the hint is zero or parallel to
    // forward, the world up is used instead, and for a forward along the world vertical the up axis is
    // the one a plain pitch would give (world back when looking up, world forward when looking down).
    static Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3::Up());

    constexpr float Dot(const Quat& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    static constexpr float Dot(const Quat& a, const Quat& b) { return a.Dot(b); }

    // Unit quaternion; a zero quaternion gives the identity.
    Quat Normalized() const;
    // The opposite turn. For a non-unit quaternion the true inverse (conjugate / norm²); zero gives the
    // identity.
    Quat Inverse() const;

    // Angle between two orientations in degrees, 0..180.
    static float Angle(const Quat& a, const Quat& b);

    // Normalised linear interpolation, weight clamped to 0..1, shorter way (b negated when a.b < 0).
    static Quat Nlerp(const Quat& a, const Quat& b, float t);
    static Quat Lerp(const Quat& a, const Quat& b, float t) { return Nlerp(a, b, t); }
    // Spherical interpolation at constant angular speed, weight clamped to 0..1, shorter way.
    static Quat Slerp(const Quat& a, const Quat& b, float t);
    static Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
    // Turns `from` towards `to` by at most maxDegrees, never past `to`.
    static Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

    // The orientation's own axes in the parent's space: the images of +x, +y and +z.
    Vec3 Right() const;
    Vec3 Up() const;
    Vec3 Forward() const;

    // Exact comparison of the four components; use ApproxEqual for computed orientations.
    constexpr bool operator==(const Quat&) const = default;
    constexpr Quat operator-() const { return {-x, -y, -z, -w}; }
};

// Composition: (a * b) * v == a * (b * v).
constexpr Quat operator*(const Quat& a, const Quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by q (q is expected to be a unit quaternion).
constexpr Vec3 operator*(const Quat& q, const Vec3& v) {
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = Vec3::Cross(u, v) * 2.0f;
    return v + t * q.w + Vec3::Cross(u, t);
}

// Same orientation within eps per component; q and -q are the same orientation.
bool ApproxEqual(const Quat& a, const Quat& b, float eps = 1e-4f);

inline Vec3 Quat::Right() const {
    return *this * Vec3::Right();
}
inline Vec3 Quat::Up() const {
    return *this * Vec3::Up();
}
inline Vec3 Quat::Forward() const {
    return *this * Vec3::Forward();
}

inline std::ostream& operator<<(std::ostream& os, const Quat& q) {
    return os << "Quat(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

} // namespace Engine
