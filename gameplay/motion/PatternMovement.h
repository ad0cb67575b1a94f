// One timed movement step: over a duration it turns, scales or moves an object between two values along
// an easing curve, moves it along a spline, or just waits.
//
// Timing. A cycle runs the timer from m_initialTime (the phase offset) to m_duration + m_initialTime;
// with a phase offset the part past m_duration wraps round to the start of the cycle. Each frame the
// timer advances by the frame's duration times the speed multiplier and the value of that frame's ratio
// (at most 1) is written; when the timer passes the end, either the next cycle starts with the overrun
// carried into it (m_loops further cycles; a negative count repeats without end; ping-pong reverses the
// direction between cycles) or the step ends and the callback receives the overrun in seconds. A
// sequencer (Pattern) chains steps through that overrun without drift.
//
// A step started from inside the update phase (typically by the callback of the step before it) makes
// its first advance in the next frame, whatever the order of the two components: the overrun it was
// given already covers the rest of the current frame, so counting that frame again would make the
// sequence drift by a frame at every step.
//
// When its object also carries a Pattern, the step clears its own play-at-start, loop, offset and
// ping-pong settings at creation: the pattern drives it.
#pragma once

#include "engine/assets/Fields.h"
#include "engine/math/Curve.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "gameplay/motion/DirectionVector.h"
#include "gameplay/motion/Spline.h"

#include <functional>

namespace GVGameplay {

enum class TYPE { DELAY = 0, ROTATION = 1, SCALE = 2, POSITION = 3, SPLINE = 4 };

class PatternMovement : public Engine::Component {
public:
    using Callback = std::function<void(float overrun)>;

    // ---- Control ----
    // Starts from the beginning of the cycle (plus timeOffset), in the authored direction.
    void Play(Callback callback, float timeOffset, float speedMultiplier);
    // The same, in the opposite direction.
    void PlayBackwards(Callback callback, float timeOffset, float speedMultiplier);
    // Halts; a later Play starts from the beginning.
    void Pause();
    // Halts and rewinds timer, direction and loop count; with reset the object is put at the start state.
    void Stop(bool reset);
    void SetMovementTarget(Engine::GameObject* target) { m_MovementTransform = target; }
    void SetLoops(int loops) { m_loops = loops; }

    // ---- Authoring ----
    void GrabRotationInitial();
    void GrabRotationEnd();
    void GrabScaleInitial();
    void GrabScaleEnd();
    void SetPositionInitial(const Engine::Vec3& pos) { m_initial = pos; }
    void SetPositionEnd(const Engine::Vec3& pos) { m_end = pos; }
    void ApplyOffset(const Engine::Vec3& offset);
    void SetEditorValues(const Engine::Rgba& colour) { m_directionColour = colour; }

    // ---- Queries ----
    float Duration() const { return m_duration; }
    int Loops() const { return m_loops; }
    TYPE PatternType() const { return m_type; }
    TYPE GetPatternType() const { return m_type; }
    bool PlayAtStart() const { return m_playAtStart; }
    Engine::Vec3 Initial() const { return m_initial; }
    Engine::Vec3 GetStart() const { return m_initial; }
    Engine::Vec3 End() const { return m_end; }
    Engine::Vec3 GetEnd() const { return m_end; }
    DirectionVector RotationDirectionVector() const { return m_rotationDirectionVector; }
    void SetRotationDirectionVector(DirectionVector v) { m_rotationDirectionVector = v; }
    bool Orientate() const { return m_orientateToSplineDirection; }
    void SetOrientate(bool orientate) { m_orientateToSplineDirection = orientate; }
    // Spline queries; a missing spline logs "Spline is null" and answers zero.
    Engine::Vec3 GetSplinePoint(float t) const;
    int GetSplineCount() const;
    // The spline's unit tangent at t (Spline::GetDirection), in the axes of its points.
    Engine::Vec3 GetSplineDirection(float t) const;
    Engine::Rgba GetSplineDirectionColour() const { return m_directionColour; }

    // Run-time state, for inspection.
    bool IsActive() const { return m_active; }
    float Timer() const { return m_timer; }
    int CurrentLoops() const { return m_currentLoops; }
    bool InternalReversed() const { return m_internalReversed; }
    // The object moved: the movement target when set (and alive), else this step's own object.
    Engine::GameObject& MovedObject() const;
    // The interpolated value at a ratio of the cycle (the curve evaluated, then the end points in the
    // current direction).
    Engine::Vec3 GetValue(float ratio) const;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    static void Describe(Engine::Fields<PatternMovement>& f);

    // Editor data.
    TYPE m_type = TYPE::DELAY;
    Engine::Vec3 m_initial{0, 0, 0};
    Engine::Vec3 m_end{1, 1, 1};
    bool m_pingpong = false;
    bool m_reversed = false;
    float m_duration = 0;
    int m_loops = 0;
    Engine::Curve m_curve = Engine::Curve::Linear(0, 0, 1, 1);
    float m_initialTime = 0;
    float m_timeOffset = 0;
    bool m_playAtStart = false;
    Engine::Ref<Spline> m_spline;
    DirectionVector m_rotationDirectionVector = DirectionVector::UP;
    bool m_orientateToSplineDirection = false;
    Engine::Rgba m_directionColour{0, 1, 0, 1};

private:
    void Begin(Callback callback, bool reversed, float timeOffset, float speedMultiplier);
    void Advance(float deltaTime);
    void Write(float ratio);
    void TurnAlongSpline(Engine::GameObject& moved, float d);

    float m_timer = 0;
    bool m_active = false;
    bool m_internalReversed = false;
    int m_currentLoops = 0;
    Callback m_callback;
    float m_speedMultiplier = 1;
    Engine::Ref<Engine::GameObject> m_MovementTransform;
    // The frame in which the step was started from inside the update phase (-1: none). That frame's
    // time is already in the offset the step was given, so its first advance waits for the next frame.
    long long m_startedInUpdateOf = -1;
};

} // namespace GVGameplay

VANTAGE_ENUM_NAMES(GVGameplay::TYPE, {{"DELAY", GVGameplay::TYPE::DELAY},
                                      {"ROTATION", GVGameplay::TYPE::ROTATION},
                                      {"SCALE", GVGameplay::TYPE::SCALE},
                                      {"POSITION", GVGameplay::TYPE::POSITION},
                                      {"SPLINE", GVGameplay::TYPE::SPLINE}})
