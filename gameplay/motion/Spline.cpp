/*
 * Evaluates, measures and edits a chain of cubic Bezier curves held in one flat point list. A
 * query by t goes through LocateCurve, which turns t into the first point of a curve and a local
 * u; the static formulas then work on that curve's four points. World coordinates appear at the
 * outer edge: GetPoint and GetDirection convert on the way out, SetControlPoint on the way in.
 * SetControlPoint and SetControlPointMode both finish in EnforceMode, which realigns the handles
 * of the joint touched. CalculateDistribution fills the shares that MapDistributed reads, and
 * measures with the plain parameter so that it never depends on them.
 */
#include "gameplay/motion/Spline.h"

#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace GVGameplay {

using Engine::Vec3;

// ---- Curve formulas ----

Vec3 Spline::GetPoint(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
    t = Engine::Clamp01(t);
    const float s = 1.0f - t;
    // The four weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    return p0 * (s * s * s) + p1 * (3.0f * s * s * t) + p2 * (3.0f * s * t * t) + p3 * (t * t * t);
}

Vec3 Spline::GetFirstDerivative(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
    t = Engine::Clamp01(t);
    const float s = 1.0f - t;
    // At t = 0 only 3 (p1 - p0) is left and at t = 1 only 3 (p3 - p2), so a handle lying on its
    // anchor gives a zero vector there; GetDirection has to allow for that.
    return (p1 - p0) * (3.0f * s * s) + (p2 - p1) * (6.0f * s * t) + (p3 - p2) * (3.0f * t * t);
}

Vec3 Spline::GetPoint(const Vec3& p0, const Vec3& p1, const Vec3& p2, float t) {
    t = Engine::Clamp01(t);
    const float s = 1.0f - t;
    return p0 * (s * s) + p1 * (2.0f * s * t) + p2 * (t * t);
}

Vec3 Spline::GetFirstDerivative(const Vec3& p0, const Vec3& p1, const Vec3& p2, float t) {
    return (p1 - p0) * (2.0f * (1.0f - t)) + (p2 - p1) * (2.0f * t);
}

float Spline::AccuracyToStepSize(float accuracy) {
    if (!(accuracy > 0.0f)) // zero, negative or NaN
        return 0.2f;
    // An accuracy of 100 gives 0.01; 2 would give 0.5 and is cut to 0.2; 5000 would give 0.0002
    // and is raised to 0.001, which bounds the work of the sampling loops.
    return Engine::Clamp(1.0f / accuracy, 0.001f, 0.2f);
}

// ---- Shape checks ----

void Spline::CheckShape() const {
    const size_t n = m_points.size();
    // The size test must come first: n is unsigned, so n - 1 would wrap round for an empty list.
    // Seven points pass and call for (7 - 1) / 3 + 1 = 3 joint modes.
    if (n < 4 || (n - 1) % 3 != 0)
        throw std::logic_error("Spline on '" + (OwnerPtr() ? Owner().Name() : std::string("?")) + "' has " +
                               std::to_string(n) + " control points; a path needs 3k + 1 with k >= 1");
    const size_t joints = (n - 1) / 3 + 1;
    if (m_modes.size() != joints)
        throw std::logic_error("Spline on '" + (OwnerPtr() ? Owner().Name() : std::string("?")) + "' has " +
                               std::to_string(m_modes.size()) + " joint modes for " + std::to_string(joints) +
                               " joints");
}

void Spline::CheckIndex(int index) const {
    if (index < 0 || index >= ControlPointCount())
        throw std::out_of_range("Spline control point index " + std::to_string(index) + " is outside 0.." +
                                std::to_string(ControlPointCount() - 1));
}

// ---- Queries ----

void Spline::SetLoop(bool loop) {
    // The flag is set before the first anchor is stored again, because SetControlPoint reads it to
    // decide whether the last anchor follows.
    m_loop = loop;
    if (loop) {
        CheckShape();
        m_modes.back() = m_modes.front();
        SetControlPoint(0, GetControlPoint(0));
    }
}

// Turns a share of the length into the plain parameter by finding the curve whose share contains t
// and scaling the rest into that curve's equal slice b. With shares 0.25 and 0.75, t = 0.5 lies
// 0.25 into the second curve, a third of it, and gives 0.5 + 0.5 / 3, about 0.667.
float Spline::MapDistributed(float t) const {
    const auto& d = m_segmentDistribution;
    const size_t shares = d.size();
    if (shares == 0) // a path without length: the plain parameter
        return t;
    const float b = 1.0f / static_cast<float>(CurveCount());
    // A curve whose share is zero gets no part of t; its local fraction is then 0.
    auto fraction = [](float part, float share) { return share > 0.0f ? part / share : 0.0f; };
    // A negative t ends here too, and the result is zero or negative; SelectCurve clamps it to the
    // start.
    if (d[0] >= t || shares == 1)
        return b * fraction(t, d[0]);
    float sum = d[0];
    size_t i = 1;
    // The walk stops at the last measured curve at the latest.
    while (i + 1 < shares && sum + d[i] < t) {
        sum += d[i];
        ++i;
    }
    return b * static_cast<float>(i) + b * fraction(t - sum, d[i]);
}

// Scales t by the number of curves: the whole part picks the curve, the remainder is its u. With 3
// curves, t = 0.5 gives x = 1.5, so curve 1, first point 3 and u = 0.5.
void Spline::SelectCurve(float t, int& firstPoint, float& u) const {
    const int n = CurveCount();
    t = Engine::Clamp01(t);
    const float x = t * static_cast<float>(n);
    int k = static_cast<int>(x);
    u = x - static_cast<float>(k);
    if (k >= n) { // t = 1 after the mapping: the end of the last curve
        k = n - 1;
        u = 1.0f;
    }
    firstPoint = 3 * k;
}

void Spline::LocateCurve(float t, bool distributedEvaluation, int& firstPoint, float& u) const {
    CheckShape();
    if (std::isnan(t))
        throw std::invalid_argument("Spline parameter is not a number");
    // Answered before any mapping: the measured shares need not add up to exactly 1, and the end
    // of the path must still be the last anchor.
    if (t >= 1.0f) {
        firstPoint = ControlPointCount() - 4;
        u = 1.0f;
    } else {
        SelectCurve(distributedEvaluation ? MapDistributed(t) : t, firstPoint, u);
    }
}

Vec3 Spline::GetPointInternal(float t, bool distributedEvaluation) const {
    int first = 0;
    float u = 0;
    LocateCurve(t, distributedEvaluation, first, u);
    return GetPoint(m_points[first], m_points[first + 1], m_points[first + 2], m_points[first + 3], u);
}

Vec3 Spline::GetPoint(float t) const {
    const Vec3 local = GetPointInternal(t, m_distributedEvaluation);
    return m_isInWorldSpace ? Owner().TransformPoint(local) : local;
}

Vec3 Spline::GetVelocity(float t) const {
    int first = 0;
    float u = 0;
    LocateCurve(t, false, first, u);
    // A derivative is a direction: where the spline's object stands does not change it.
    return GetFirstDerivative(m_points[first], m_points[first + 1], m_points[first + 2], m_points[first + 3],
                              u);
}

Vec3 Spline::GetDirection(float t) const {
    int first = 0;
    float u = 0;
    LocateCurve(t, m_distributedEvaluation, first, u);
    const Vec3& p0 = m_points[first];
    const Vec3& p1 = m_points[first + 1];
    const Vec3& p2 = m_points[first + 2];
    const Vec3& p3 = m_points[first + 3];
    Vec3 d = GetFirstDerivative(p0, p1, p2, p3, u);
    // A handle lying on its anchor gives no derivative at that end; the curve still leaves towards the
    // next distinct control point.
    if (d.Magnitude() <= 1e-6f)
        d = u < 0.5f ? (p2 != p0 ? p2 - p0 : p3 - p0) : (p1 != p3 ? p3 - p1 : p3 - p0);
    // Subtracting the transformed origin cancels the object's position and leaves its turn and
    // scale. The scale can change the length, so the vector is normalized afterwards.
    if (m_isInWorldSpace) // the object's scale and turn apply to directions as to points
        d = Owner().TransformPoint(d) - Owner().TransformPoint(Vec3::Zero());
    return d.Normalized();
}

Vec3 Spline::GetControlPoint(int index) const {
    CheckIndex(index);
    return m_points[index];
}

BezierControlPointMode Spline::GetControlPointMode(int index) const {
    CheckIndex(index);
    const size_t j = static_cast<size_t>((index + 1) / 3);
    // In a well-formed path the last valid index belongs to the last joint, so a joint without a
    // mode means the lists disagree and the check is certain to throw.
    if (j >= m_modes.size())
        CheckShape(); // throws with the counts
    return m_modes[j];
}

float Spline::GetLengthApproximately(float startNormalizedT, float endNormalizedT, float accuracy) const {
    const float step = AccuracyToStepSize(accuracy);
    const float lo = std::max(std::min(startNormalizedT, endNormalizedT), 0.0f);
    const float hi = std::min(std::max(startNormalizedT, endNormalizedT), 1.0f);
    // The step is a fraction of the interval, not of the whole path: an accuracy of 100 over
    // 0..0.5 moves t by 0.005. An empty interval, or one wholly outside 0..1, skips the loop and
    // measures zero.
    const float dt = (hi - lo) * step;
    Vec3 prev = GetPointInternal(lo, false);
    float total = 0;
    // An interval too small for its steps to move t (below float resolution) is one chord.
    for (float t = lo + dt; t < hi && t > lo; t += dt) {
        const Vec3 p = GetPointInternal(t, false);
        total += Vec3::Distance(p, prev);
        prev = p;
        // Floats get coarser as t grows, so a dt that still moved t near lo may stop moving it
        // later; without this exit the loop would not end.
        if (t + dt <= t)
            break;
    }
    return total + Vec3::Distance(prev, GetPointInternal(hi, false));
}

Vec3 Spline::FindClosestPoint(const Vec3& worldPos, float& normalizedT, float accuracy) const {
    normalizedT = -1.0f;
    Vec3 best{0, 0, 0};
    float bestDistance = std::numeric_limits<float>::infinity();
    const float step = AccuracyToStepSize(accuracy);
    for (float t = 0; t < 1.0f; t += step) {
        const Vec3 p = GetPoint(t);
        const float d = (worldPos - p).SqrMagnitude();
        // The strict comparison keeps the smallest t when several samples are equally close.
        if (d < bestDistance) {
            best = p;
            normalizedT = t;
            bestDistance = d;
        }
    }
    return best;
}

// ---- Edits ----

void Spline::SetControlPoint(int index, Vec3 point) {
    CheckShape();
    CheckIndex(index);
    if (m_isInWorldSpace)
        point = Owner().InverseTransformPoint(point);
    const int count = ControlPointCount();
    if (index % 3 == 0) {
        // Taken before the new point is stored and after the conversion to local space, since the
        // handles it is added to are local.
        const Vec3 delta = point - m_points[index];
        // On a closed path the first and last anchors are one joint, so its handles are point 1
        // and point count - 2. With 7 points, moving anchor 0 shifts points 1 and 5 and copies the
        // new position to point 6.
        if (m_loop) {
            if (index == 0) {
                m_points[1] += delta;
                m_points[count - 2] += delta;
                m_points[count - 1] = point;
            } else if (index == count - 1) {
                m_points[0] = point;
                m_points[1] += delta;
                m_points[index - 1] += delta;
            } else {
                m_points[index - 1] += delta;
                m_points[index + 1] += delta;
            }
        } else {
            if (index > 0)
                m_points[index - 1] += delta;
            if (index + 1 < count)
                m_points[index + 1] += delta;
        }
    }
    m_points[index] = point;
    EnforceMode(index);
}

// Rebuilds one handle of the joint from the opposite one. The handle just edited stays put; when
// the anchor itself was edited, the handle before it is the one kept.
void Spline::EnforceMode(int index) {
    const int count = ControlPointCount();
    const int j = (index + 1) / 3;
    const BezierControlPointMode mode = m_modes[j];
    if (mode == BezierControlPointMode::Free)
        return;
    // The end joints of an open path have a single handle, so there is nothing to line up, and the
    // neighbour index would fall outside the list.
    if (!m_loop && (j == 0 || j == static_cast<int>(m_modes.size()) - 1))
        return;

    const int m = 3 * j;
    int fixed = 0;
    int enforced = 0;
    // Index 4 belongs to anchor 3, so 4 is kept and 2 rebuilt; index 2 does the reverse. Past
    // either end the index wraps to the handle across the seam: with 7 points, editing 1 rebuilds
    // 5.
    if (m < index) {
        fixed = m + 1 >= count ? 1 : m + 1;
        enforced = m - 1 < 0 ? count - 2 : m - 1;
    } else {
        fixed = m - 1 < 0 ? count - 2 : m - 1;
        enforced = m + 1 >= count ? 1 : m + 1;
    }

    // Mirrored copies the kept handle's distance, Aligned keeps the rebuilt handle's own. With the
    // anchor at x = 3, the kept handle at 1 and the other at 4, Mirrored puts the other at 5 while
    // Aligned leaves it at 4.
    Vec3 tangent = m_points[m] - m_points[fixed];
    if (mode == BezierControlPointMode::Aligned)
        tangent = tangent.Normalized() * Vec3::Distance(m_points[m], m_points[enforced]);
    m_points[enforced] = m_points[m] + tangent;
}

void Spline::SetControlPointMode(int index, BezierControlPointMode mode) {
    CheckShape();
    CheckIndex(index);
    const int j = (index + 1) / 3;
    m_modes[j] = mode;
    // Both ends of a closed path share one joint, so their two mode entries must stay equal.
    if (m_loop) {
        if (index <= 1)
            m_modes.back() = mode;
        else if (j == static_cast<int>(m_modes.size()) - 1)
            m_modes.front() = mode;
    }
    EnforceMode(index);
}

void Spline::AddPointAtIndex(int point) {
    if (point < 0)
        throw std::out_of_range("Spline::AddPointAtIndex: curve number " + std::to_string(point) +
                                " is negative");
    CheckShape();
    // Widened so that a large curve number cannot overflow when multiplied. With 4 points, 1 gives
    // p = 3 and splits the only curve; 2 gives 6 and is past the end.
    const long long p = 3LL * point;
    if (p == 0 || p > ControlPointCount())
        return;
    const int at = static_cast<int>(p);
    const Vec3 mid = (m_points[at - 3] + m_points[at]) / 2.0f;
    const Vec3 side{1, 0, 0};
    // Goes in between the curve's two old handles, so each half keeps one of them: p0 p1 p2 p3
    // becomes p0 p1 a m b p2 p3, with a and b one unit either side of m along x.
    m_points.insert(m_points.begin() + (at - 1), {mid - side, mid, mid + side});
    m_modes.push_back(m_modes.back());
    EnforceMode(ControlPointCount() - 4);
    if (m_loop) {
        m_points.back() = m_points.front();
        m_modes.back() = m_modes.front();
        EnforceMode(0);
    }
}

void Spline::Reset() {
    m_points = {Vec3{1, 0, 0}, Vec3{2, 0, 0}, Vec3{3, 0, 0}, Vec3{4, 0, 0}};
    m_modes = {BezierControlPointMode::Free, BezierControlPointMode::Free};
}

void Spline::InitSpline() {
    if (m_points.empty())
        Reset();
}

void Spline::CalculateDistribution() {
    CheckShape();
    const int n = CurveCount();
    m_segmentDistribution.assign(static_cast<size_t>(n), 0.0f);
    // One pass over the whole path gives the divisor; each curve is then sampled as finely by
    // itself, so the shares can add up to slightly more than 1.
    const float total = GetLengthApproximately(0, 1, 100);
    if (!(total > 0.0f) || !std::isfinite(total)) {
        // No length to share out: distributed queries fall back to the plain parameter.
        m_segmentDistribution.clear();
        return;
    }
    const float b = 1.0f / static_cast<float>(n);
    for (int i = 0; i < n; ++i)
        m_segmentDistribution[i] =
            GetLengthApproximately(b * static_cast<float>(i), b * static_cast<float>(i + 1), 100) / total;
}

void Spline::OnCreate() {
    // Must come before the measuring, which would reject an empty list.
    InitSpline();
    try {
        CalculateDistribution();
    } catch (const std::logic_error& e) {
        // A malformed path from a data file: reported here, and every later query fails the same way.
        m_segmentDistribution.clear();
        Engine::Log::Error(e.what(), Owner().Name());
    }
}

// The measured shares are left out because OnCreate works them out again from the points.
void Spline::Describe(Engine::Fields<Spline>& f) {
    f.Field("m_points", &Spline::m_points)
        .Field("m_modes", &Spline::m_modes)
        .Field("m_loop", &Spline::m_loop)
        .Field("m_distributedEvaluation", &Spline::m_distributedEvaluation)
        .Field("m_isInWorldSpace", &Spline::m_isInWorldSpace)
        .Field("m_showDirection", &Spline::m_showDirection)
        .Field("m_directionColour", &Spline::m_directionColour)
        .Field("m_stepsPerCurve", &Spline::m_stepsPerCurve)
        .Field("m_directionScale", &Spline::m_directionScale)
        .Field("m_renderWhenNotSelected", &Spline::m_renderWhenNotSelected);
}

} // namespace GVGameplay
