// Scalar helpers shared by the math types and by gameplay code: clamping, wrapping of times and angles,
// stepping towards a value, interpolation and rounding. All angles are degrees.
//
// Wrapping functions return values in half-open ranges ([0, length), [0, 360)) so that a wrapped angle
// never reads back as 360; DeltaAngle answers (-180, 180] so that a half turn stays +180.
#pragma once

#include <cmath>
#include <type_traits>

namespace Engine {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float DEG2RAD = PI / 180.0f;
inline constexpr float RAD2DEG = 180.0f / PI;

// Clamps v into [lo, hi]. The type comes from v alone, so Clamp(x, 0, 1) works for a float x. A NaN v
// is returned as it is; lo > hi answers lo.
template <class T>
requires std::is_arithmetic_v<T>
constexpr T Clamp(T v, std::type_identity_t<T> lo, std::type_identity_t<T> hi) {
    if (v < lo) {
        return lo;
    }
    if (v > hi) {
        return hi;
    }
    return v;
}

constexpr float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}

// Linear interpolation of two floats with the weight clamped to 0..1.
constexpr float LerpF(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
constexpr float LerpUnclampedF(float a, float b, float t) {
    return a + (b - a) * t;
}

// The weight at which LerpF(a, b, weight) gives v, clamped to 0..1; 0 when a == b.
constexpr float InverseLerp(float a, float b, float v) {
    if (a == b) {
        return 0.0f;
    }
    return Clamp01((v - a) / (b - a));
}

// Wraps t into [0, length). Throws std::invalid_argument when length is not positive.
float Repeat(float t, float length);

// Moves t back and forth between 0 and length: 0 -> length -> 0 over every 2 * length.
// Throws std::invalid_argument when length is not positive.
float PingPong(float t, float length);

// Wraps an angle in degrees into [0, 360).
float WrapAngle360(float degrees);

// The shortest signed turn from angle a to angle b, in degrees, in (-180, 180]:
// DeltaAngle(0, 359.5) is -0.5, DeltaAngle(0, 180) and DeltaAngle(180, 0) are both 180.
float DeltaAngle(float a, float b);

// Steps current towards target by at most maxDelta (a negative maxDelta moves away).
constexpr float MoveTowards(float current, float target, float maxDelta) {
    const float diff = target - current;
    if ((diff < 0 ? -diff : diff) <= maxDelta) {
        return target;
    }
    return current + (diff < 0 ? -maxDelta : maxDelta);
}

// True when a and b differ by no more than a small relative tolerance (absolute near zero).
inline bool Approximately(float a, float b) {
    const float scale = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= std::fmax(1e-6f * scale, 8.0f * 1.1920929e-7f);
}

// Rounds to the nearest whole number, halves to the even neighbour: 0.5 -> 0, 1.5 -> 2, -2.5 -> -2.
// Independent of the floating-point rounding mode.
double RoundHalfEven(double v);

} // namespace Engine
