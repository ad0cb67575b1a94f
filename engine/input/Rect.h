// An axis-aligned rectangle: screen areas in pixels (origin bottom-left), normalised viewports, and the
// local rectangles of user-interface elements.
#pragma once

#include "engine/assets/CodecFwd.h"
#include "engine/math/Vec2.h"

#include <ostream>

namespace Engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    static constexpr Rect MinMax(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + width, y + height}; }
    constexpr Vec2 size() const { return {width, height}; }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Inclusive on every edge.
    constexpr bool Contains(const Vec2& p) const {
        return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax();
    }

    constexpr bool operator==(const Rect&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "Rect(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ')';
}

// In data files a rectangle is [x, y, width, height] or {"x": .., "y": .., "width": .., "height": ..}.
template <> struct FieldCodec<Rect> {
    static void Read(const Json& j, Rect& v, const LoadContext& ctx);
    static void Write(const Rect& v, Json& out, const SaveContext&);
};

} // namespace Engine
