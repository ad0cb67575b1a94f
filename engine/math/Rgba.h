// A colour as four floats (red, green, blue, alpha), normally each in 0..1.
#pragma once

#include <ostream>

#include "engine/math/MathUtil.h"

namespace Engine {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Rgba() = default;
    constexpr Rgba(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Rgba Black() { return {0, 0, 0, 1}; }
    static constexpr Rgba White() { return {1, 1, 1, 1}; }
    static constexpr Rgba Clear() { return {0, 0, 0, 0}; }

    constexpr bool operator==(const Rgba&) const = default;
    // Scales all four channels, alpha included.
    constexpr Rgba operator*(float s) const { return {r * s, g * s, b * s, a * s}; }

    // Channel-wise, weight clamped to 0..1.
    static constexpr Rgba Lerp(const Rgba& from, const Rgba& to, float t) {
        const float w = Clamp01(t);
        return {from.r + (to.r - from.r) * w, from.g + (to.g - from.g) * w, from.b + (to.b - from.b) * w,
                from.a + (to.a - from.a) * w};
    }
};

constexpr Rgba operator*(float s, const Rgba& c) {
    return c * s;
}

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

} // namespace Engine
