// A path made of cubic Bezier curves, attached to a scene object.
//
// Control points are stored in the object's local space: 3k + 1 points for k curves. Points whose index
// is a multiple of 3 are anchors (the path passes through them); the two points between two anchors are
// the curve's handles. Joint j is anchor 3j with its handles 3j - 1 and 3j + 1; a point with index i
// belongs to joint (i + 1) / 3. Each joint has a mode that keeps its two handles consistent when one of
// them (or the anchor) is edited.
//
// Positions can be queried by the plain curve parameter (t in 0..1 split evenly between the curves) or
// by a length-proportional parameter that gives each curve the share of t that matches its share of the
// whole length. The shares are measured once, when the component is created; later edits keep the old
// shares until CalculateDistribution runs again.
//
// A malformed point list (not 3k + 1 points with k >= 1, or a mode list that does not match) makes every
// query and edit throw std::logic_error naming the counts; indices outside the list throw
// std::out_of_range.
#pragma once

#include "engine/assets/Fields.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "engine/scene/Component.h"

#include <vector>

namespace GVGameplay {

enum class BezierControlPointMode { Free = 0, Aligned = 1, Mirrored = 2 };

class Spline : public Engine::Component {
public:
    // ---- Curve formulas (Bernstein form) ----
    // Cubic point and derivative; t is clamped to 0..1.
    static Engine::Vec3 GetPoint(const Engine::Vec3& p0, const Engine::Vec3& p1, const Engine::Vec3& p2,
                                 const Engine::Vec3& p3, float t);
    static Engine::Vec3 GetFirstDerivative(const Engine::Vec3& p0, const Engine::Vec3& p1,
                                           const Engine::Vec3& p2, const Engine::Vec3& p3, float t);
    // Quadratic point (t clamped to 0..1) and derivative (t not clamped).
    static Engine::Vec3 GetPoint(const Engine::Vec3& p0, const Engine::Vec3& p1, const Engine::Vec3& p2,
                                 float t);
    static Engine::Vec3 GetFirstDerivative(const Engine::Vec3& p0, const Engine::Vec3& p1,
                                           const Engine::Vec3& p2, float t);
    // Sampling step for an accuracy (samples per unit of t): 0.2 for an accuracy of 0 or less, otherwise
    // 1 / accuracy clamped to 0.001..0.2.
    static float AccuracyToStepSize(float accuracy);

    // ---- Properties ----
    int ControlPointCount() const { return static_cast<int>(m_points.size()); }
    int CurveCount() const { return (ControlPointCount() - 1) / 3; }
    bool Loop() const { return m_loop; }
    // Closing the path copies the first joint's mode to the last joint and moves the last anchor onto
    // the first one. Opening it only clears the flag.
    void SetLoop(bool loop);
    const std::vector<Engine::Vec3>& Points() const { return m_points; }
    void SetPoints(std::vector<Engine::Vec3> points) { m_points = std::move(points); }
    const std::vector<BezierControlPointMode>& Modes() const { return m_modes; }
    void SetModes(std::vector<BezierControlPointMode> modes) { m_modes = std::move(modes); }

    // ---- Queries ----
    // Position at t (0..1), in world space when the spline speaks world coordinates, else local.
    Engine::Vec3 GetPoint(float t) const;
    // Position at t in local space with the parameter mapping chosen by `distributedEvaluation`.
    // t >= 1 gives the last anchor, t <= 0 the first. A NaN t throws std::invalid_argument.
    Engine::Vec3 GetPointInternal(float t, bool distributedEvaluation) const;
    // The derivative at the plain parameter t, in local axes.
    Engine::Vec3 GetVelocity(float t) const;
    // The unit tangent at t, in the space and parameter mapping of GetPoint (world axes when the spline
    // speaks world coordinates): the way the path goes at GetPoint(t). Zero only for a curve whose
    // control points all coincide.
    Engine::Vec3 GetDirection(float t) const;
    Engine::Vec3 GetControlPoint(int index) const;
    BezierControlPointMode GetControlPointMode(int index) const;
    // Approximate length (local space, plain parameter) between two parameters, in either order, clamped
    // to 0..1; about 1 / AccuracyToStepSize(accuracy) chords whatever the interval's size.
    float GetLengthApproximately(float startNormalizedT, float endNormalizedT, float accuracy) const;
    // The sampled point of the path (through GetPoint, so in its space and mapping) closest to worldPos,
    // sampling t = 0, step, 2 step ... below 1. normalizedT receives its t (-1 when nothing was sampled).
    Engine::Vec3 FindClosestPoint(const Engine::Vec3& worldPos, float& normalizedT, float accuracy) const;

    bool IsInWorldSpace() const { return m_isInWorldSpace; }
    void SetInWorldSpace(bool worldSpace) { m_isInWorldSpace = worldSpace; }
    bool DistributedEvaluation() const { return m_distributedEvaluation; }
    void SetDistributedEvaluation(bool distributed) { m_distributedEvaluation = distributed; }
    bool ShowDirection() const { return m_showDirection; }
    bool RenderWhenNotSelected() const { return m_renderWhenNotSelected; }
    Engine::Rgba GetDirectionColour() const { return m_directionColour; }
    float GetDirectionScale() const { return m_directionScale; }
    int GetDirectionStepSize() const { return m_stepsPerCurve; }
    // Each curve's share of the whole length as measured by CalculateDistribution. Empty when the path
    // had no length; distributed queries then use the plain parameter.
    const std::vector<float>& SegmentDistribution() const { return m_segmentDistribution; }

    // ---- Edits ----
    // Stores a point (converted from world space first when the spline speaks world coordinates). Moving
    // an anchor moves its handles by the same offset (on a closed path the first and last anchors move
    // together); then the joint's mode is enforced.
    void SetControlPoint(int index, Engine::Vec3 point);
    void SetControlPointMode(int index, BezierControlPointMode mode);
    // Splits curve `point` - 1 in two with a new anchor half-way between its anchors. 0, or a curve past
    // the end, does nothing; a negative value throws std::out_of_range.
    void AddPointAtIndex(int point);
    // One straight curve from (1, 0, 0) to (4, 0, 0) with two free joints.
    void Reset();
    // Reset() when there are no points yet.
    void InitSpline();
    // Measures each curve's share of the path's length (runs when the component is created).
    void CalculateDistribution();

    void OnCreate() override;

    static void Describe(Engine::Fields<Spline>& f);

    // Stored with the scene.
    std::vector<Engine::Vec3> m_points;
    std::vector<BezierControlPointMode> m_modes;
    bool m_loop = false;
    bool m_distributedEvaluation = false;
    bool m_isInWorldSpace = false;
    bool m_showDirection = false;
    Engine::Rgba m_directionColour{0, 1, 0, 1};
    int m_stepsPerCurve = 10;
    float m_directionScale = 0.5f;
    bool m_renderWhenNotSelected = false;

private:
    void EnforceMode(int index);
    void CheckShape() const;
    void CheckIndex(int index) const;
    // The curve and its own parameter for t: checks the shape and t, maps t when distributed.
    void LocateCurve(float t, bool distributedEvaluation, int& firstPoint, float& u) const;
    // First point index of the curve and the local parameter for a plain parameter in 0..1.
    void SelectCurve(float t, int& firstPoint, float& u) const;
    float MapDistributed(float t) const;

    std::vector<float> m_segmentDistribution; // not stored
};

} // namespace GVGameplay

VANTAGE_ENUM_NAMES(GVGameplay::BezierControlPointMode,
                   {{"Free", GVGameplay::BezierControlPointMode::Free},
                    {"Aligned", GVGameplay::BezierControlPointMode::Aligned},
                    {"Mirrored", GVGameplay::BezierControlPointMode::Mirrored}})
