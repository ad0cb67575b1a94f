/*
 * Stores keyframes sorted by time and evaluates the cubic Hermite segments between them. The
 * factories all end in the constructor, which checks and sorts, while AddKey inserts at the sorted
 * position. Evaluate and Length depend on that order: one bisects the keys, the other reads the
 * two ends.
 */
#include "engine/math/Curve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace Engine {

namespace {

void CheckTime(float time) {
    if (!std::isfinite(time)) {
        throw std::invalid_argument("Curve: key time must be finite, got " + std::to_string(time));
    }
}

bool ByTime(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

} // namespace

Curve::Curve(std::vector<Keyframe> keys) : m_keys(std::move(keys)) {
    // Runs before the sort, because a NaN time compares false with everything and breaks the
    // strict weak ordering that stable_sort and upper_bound need.
    for (const Keyframe& k : m_keys) {
        CheckTime(k.time);
    }
    std::stable_sort(m_keys.begin(), m_keys.end(), ByTime);
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero; with slope 0 the two keys simply form a jump from v0 to
    // v1.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
    return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

Curve Curve::Constant(float t0, float t1, float v) {
    return Curve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}

Curve Curve::FromName(std::string_view name) {
    if (name == "linear") {
        return Linear(0, 0, 1, 1);
    }
    if (name == "easeInOut") {
        return EaseInOut(0, 0, 1, 1);
    }
    if (name == "zero") {
        return Constant(0, 1, 0);
    }
    if (name == "one") {
        return Constant(0, 1, 1);
    }
    throw std::invalid_argument("Curve: unknown curve name \"" + std::string(name) + "\"");
}

float Curve::Evaluate(float t) const {
    if (m_keys.empty()) {
        return 0.0f;
    }
    // Without this, NaN would fail both comparisons below and silently yield the last value. An
    // empty curve still returns 0 for NaN.
    if (std::isnan(t)) {
        throw std::invalid_argument("Curve::Evaluate: time is NaN");
    }
    if (t < m_keys.front().time) {
        return m_keys.front().value;
    }
    // First key strictly after t; the segment is the one before it. Keys sharing a time therefore
    // switch to the later key's value at that time.
    const auto next = std::upper_bound(m_keys.begin(), m_keys.end(), t,
                                       [](float time, const Keyframe& k) { return time < k.time; });
    if (next == m_keys.end()) {
        return m_keys.back().value;
    }
    // next cannot be begin() here, since t is at or after the first key's time.
    const Keyframe& k0 = *(next - 1);
    const Keyframe& k1 = *next;
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) {
        return k0.value;
    }
    const float dt = k1.time - k0.time; // > 0: k0.time <= t < k1.time
    const float s = (t - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Linear(0, 0, 2, 6) at t = 1 has dt = 2, s = 0.5 and slopes of 3, so the sum is 0 + 0.75 + 3
    // - 0.75 = 3.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

std::size_t Curve::AddKey(const Keyframe& key) {
    CheckTime(key.time);
    const auto at = std::upper_bound(m_keys.begin(), m_keys.end(), key, ByTime);
    const auto inserted = m_keys.insert(at, key);
    return static_cast<std::size_t>(inserted - m_keys.begin());
}

float Curve::Length() const {
    if (m_keys.size() < 2) {
        return 0.0f;
    }
    return m_keys.back().time - m_keys.front().time;
}

} // namespace Engine
