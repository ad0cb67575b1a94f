// Easing curves as editors author them: keyframes (time, value, in/out tangent) joined by cubic Hermite
// segments. Gameplay code only evaluates them (interpolation weights, widths along a line).
//
// Evaluation rules:
//   - no keys: 0; one key: its value;
//   - before the first key: the first value; after the last key: the last value (no extrapolation);
//   - between keys k0 and k1: Hermite with k0.outTangent and k1.inTangent, each scaled by the segment's
//     duration (tangents are slopes, value per unit of time);
//   - an infinite tangent on either side of a segment makes it a step: it holds k0's value up to k1.
//
// Keys are kept sorted by time; keys with equal times keep the order they were added in, so a pair of
// keys at one time makes a jump. Reading curves from data files belongs to the asset loader.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace Engine {

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;

    bool operator==(const Keyframe&) const = default;
};

class Curve {
public:
    Curve() = default;
    // Throws std::invalid_argument when a key's time is not finite.
    explicit Curve(std::vector<Keyframe> keys);

    // Linear ramp from (t0, v0) to (t1, v1): both tangents are the slope.
    static Curve Linear(float t0, float v0, float t1, float v1);
    // Smooth ramp from (t0, v0) to (t1, v1) with flat ends (all tangents 0).
    static Curve EaseInOut(float t0, float v0, float t1, float v1);
    // The value v from t0 to t1.
    static Curve Constant(float t0, float t1, float v);
    // A curve by name: "linear" (0,0)->(1,1), "easeInOut" (0,0)->(1,1), "zero" and "one" (constants over
    // 0..1). Throws std::invalid_argument naming an unknown name.
    static Curve FromName(std::string_view name);

    float Evaluate(float t) const;

    // Inserts a key after any key with the same time; returns its index. Throws std::invalid_argument when
    // the time is not finite.
    std::size_t AddKey(const Keyframe& key);
    std::size_t AddKey(float time, float value) { return AddKey(Keyframe{time, value}); }
    const std::vector<Keyframe>& Keys() const { return m_keys; }
    // Time of the last key minus time of the first; 0 with fewer than two keys.
    float Length() const;

    bool operator==(const Curve&) const = default;

private:
    std::vector<Keyframe> m_keys;
};

} // namespace Engine
