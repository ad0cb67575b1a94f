/*
 * Wraps and rounds scalars. PingPong, WrapAngle360 and DeltaAngle all build on Repeat and inherit
 * its half-open range.
 */
#include "engine/math/MathUtil.h"

#include <stdexcept>
#include <string>

namespace Engine {

float Repeat(float t, float length) {
    if (!(length > 0.0f)) {
        throw std::invalid_argument("Repeat: length must be positive, got " + std::to_string(length));
    }
    // Computed in double: for t just below 0 the float result would round up to length itself.
    const double len = length;
    // floor rounds down, so negative input wraps upwards: Repeat(-30, 360) is -30 + 360 = 330.
    const double r = static_cast<double>(t) - std::floor(static_cast<double>(t) / len) * len;
    const float out = static_cast<float>(r);
    // Narrowing may still round up to length, which must read as 0.
    if (out >= length || out < 0.0f) {
        return 0.0f;
    }
    return out;
}

float PingPong(float t, float length) {
    if (!(length > 0.0f)) {
        throw std::invalid_argument("PingPong: length must be positive, got " + std::to_string(length));
    }
    const float r = Repeat(t, length * 2.0f);
    // PingPong(5, 3): r is 5, giving 3 - 2 = 1.
    return length - std::fabs(r - length);
}

float WrapAngle360(float degrees) {
    return Repeat(degrees, 360.0f);
}

float DeltaAngle(float a, float b) {
    float d = Repeat(b - a, 360.0f);
    // From 10 to 350, d is 340 and becomes -20.
    if (d > 180.0f) {
        d -= 360.0f;
    }
    return d;
}

double RoundHalfEven(double v) {
    const double floorV = std::floor(v);
    // Never negative: -2.5 has floor -3 and frac 0.5.
    const double frac = v - floorV;
    if (frac < 0.5) {
        return floorV;
    }
    if (frac > 0.5) {
        return floorV + 1.0;
    }
    // Exactly half way: pick the even neighbour.
    return std::fmod(floorV, 2.0) == 0.0 ? floorV : floorV + 1.0;
}

} // namespace Engine
