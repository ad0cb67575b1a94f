// Three-component float vector: positions, offsets, directions, scales and Euler angles in degrees.
// Axes: x right, y up, z forward (away from the viewer).
#pragma once

#include <cmath>
#include <ostream>

#include "engine/math/MathUtil.h"

namespace Engine {

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Down() { return {0, -1, 0}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Left() { return {-1, 0, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Back() { return {0, 0, -1}; }

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // Division by zero follows IEEE arithmetic (infinities), as for plain floats.
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
    constexpr Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
    constexpr Vec3& operator*=(float s) { return *this = *this * s; }
    constexpr Vec3& operator/=(float s) { return *this = *this / s; }
    // Exact comparison; use ApproxEqual for computed values.
    constexpr bool operator==(const Vec3&) const = default;

    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    // Unit vector in the same direction; the zero vector (and anything too short to have one) stays zero.
    Vec3 Normalized() const {
        const float m = Magnitude();
        return m > 1e-12f ? *this / m : Zero();
    }

    static constexpr float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vec3& a, const Vec3& b) { return (a - b).Magnitude(); }
    // Weight clamped to 0..1, so an overshooting easing curve never passes b.
    static constexpr Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
        return LerpUnclamped(a, b, Clamp01(t));
    }
    static constexpr Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
    // Component-wise product.
    static constexpr Vec3 Scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vec3 Min(const Vec3& a, const Vec3& b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static constexpr Vec3 Max(const Vec3& a, const Vec3& b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }
    // Unsigned angle between two directions in degrees, 0..180; 0 when either is zero.
    static float Angle(const Vec3& a, const Vec3& b) {
        const float denom = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
        if (!(denom > 1e-30f)) {
            return 0.0f;
        }
        return std::acos(Clamp(Dot(a, b) / denom, -1.0f, 1.0f)) * RAD2DEG;
    }
    // Moves current in a straight line towards target by at most maxDistance, never past it.
    static Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
        const Vec3 diff = target - current;
        const float dist = diff.Magnitude();
        if (dist <= maxDistance || dist == 0.0f) {
            return target;
        }
        return current + diff * (maxDistance / dist);
    }
};

constexpr Vec3 operator*(float s, const Vec3& v) {
    return v * s;
}

// Component-wise comparison with an absolute tolerance.
inline bool ApproxEqual(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

inline std::ostream& operator<<(std::ostream& os, const Vec3& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

} // namespace Engine
