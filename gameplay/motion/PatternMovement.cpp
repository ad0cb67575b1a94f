/*
 * Moves, turns or scales one object over time, or just waits. Begin or OnStart sets the run state
 * (timer, loops left, direction), OnUpdate passes the frame time to Advance, and Advance turns the
 * timer into a ratio that Write applies to the moved object. At the end of a cycle Advance either
 * starts another loop or stops and hands the overrun to the callback, which is how a Pattern
 * chains its steps.
 */
#include "gameplay/motion/PatternMovement.h"

#include "engine/platform/Log.h"
#include "engine/scene/World.h"
#include "gameplay/motion/Pattern.h"

#include <algorithm>

namespace GVGameplay {

using Engine::Vec3;

namespace {
constexpr const char* SPLINE_NULL = "Spline is null";
}

// ---- Control ----

void PatternMovement::Begin(Callback callback, bool reversed, float timeOffset, float speedMultiplier) {
    // This replaces any run in progress, and the earlier callback is dropped without being called.
    m_callback = std::move(callback);
    m_active = true;
    m_internalReversed = reversed;
    m_currentLoops = m_loops;
    // The phase offset is part of the timer from the start, so Advance ends the cycle at
    // m_duration + m_initialTime and not at m_duration.
    m_timer = m_initialTime + timeOffset;
    m_speedMultiplier = speedMultiplier;
    Engine::World& world = GetWorld();
    // Remembers the frame only when started during its Update, where a finished step starts the
    // next one. OnUpdate then skips that frame, as the overrun already holds its share of the
    // time.
    m_startedInUpdateOf =
        world.InFrame() && world.Phase() == Engine::FramePhase::Update ? world.FrameCount() : -1;
}

void PatternMovement::Play(Callback callback, float timeOffset, float speedMultiplier) {
    Begin(std::move(callback), m_reversed, timeOffset, speedMultiplier);
}

void PatternMovement::PlayBackwards(Callback callback, float timeOffset, float speedMultiplier) {
    // Turns the step's own direction round, so a step with m_reversed set runs forwards here.
    Begin(std::move(callback), !m_reversed, timeOffset, speedMultiplier);
}

void PatternMovement::Pause() {
    // Timer, loops left and callback stay as they are, but Play does not pick them up: it starts
    // over through Begin.
    m_active = false;
}

void PatternMovement::Stop(bool reset) {
    m_active = false;
    // The run state is rewound in both cases; only with reset does the object itself move back.
    // The callback is not called.
    m_timer = m_initialTime;
    m_internalReversed = m_reversed;
    m_currentLoops = m_loops;
    if (!reset)
        return;
    Engine::GameObject& moved = MovedObject();
    switch (m_type) {
    case TYPE::ROTATION:
        moved.SetLocalRotation(Engine::Quat::Euler(m_initial));
        break;
    case TYPE::SCALE:
        moved.SetLocalScale(m_initial);
        break;
    case TYPE::POSITION:
        moved.SetLocalPosition(m_initial);
        break;
    case TYPE::SPLINE:
        if (!m_spline) {
            Engine::Log::Error(SPLINE_NULL, Owner().Name());
            break;
        }
        moved.SetLocalPosition(m_spline->GetPoint(0));
        moved.SetLocalRotation(Engine::Quat::Identity());
        break;
    case TYPE::DELAY:
        break;
    }
}

// ---- Authoring ----

void PatternMovement::GrabRotationInitial() {
    m_initial = MovedObject().LocalEulerAngles();
}
void PatternMovement::GrabRotationEnd() {
    m_end = MovedObject().LocalEulerAngles();
}
void PatternMovement::GrabScaleInitial() {
    m_initial = MovedObject().LocalScale();
}
void PatternMovement::GrabScaleEnd() {
    m_end = MovedObject().LocalScale();
}
void PatternMovement::ApplyOffset(const Vec3& offset) {
    // Both ends shift alike, so the distance travelled stays the same.
    m_initial += offset;
    m_end += offset;
}

// ---- Queries ----

Engine::GameObject& PatternMovement::MovedObject() const {
    // Without a live target the step moves its own object.
    if (Engine::GameObject* target = m_MovementTransform.Get())
        return *target;
    return Owner();
}

Vec3 PatternMovement::GetSplinePoint(float t) const {
    if (!m_spline) {
        Engine::Log::Error(SPLINE_NULL, Owner().Name());
        return Vec3::Zero();
    }
    return m_spline->GetPoint(t);
}

int PatternMovement::GetSplineCount() const {
    if (!m_spline) {
        Engine::Log::Error(SPLINE_NULL, Owner().Name());
        return 0;
    }
    return m_spline->CurveCount();
}

Vec3 PatternMovement::GetSplineDirection(float t) const {
    if (!m_spline) {
        Engine::Log::Error(SPLINE_NULL, Owner().Name());
        return Vec3::Zero();
    }
    return m_spline->GetDirection(t);
}

Vec3 PatternMovement::GetValue(float ratio) const {
    // The curve is read forwards in both directions and only the end points swap, so a reversed
    // run has the same easing from its own start. The spline case in Write differs: there the
    // curve itself is read backwards.
    const float c = m_curve.Evaluate(ratio);
    return m_internalReversed ? Vec3::Lerp(m_end, m_initial, c) : Vec3::Lerp(m_initial, m_end, c);
}

// ---- Per frame ----

void PatternMovement::TurnAlongSpline(Engine::GameObject& moved, float d) {
    // Read before LookAt below, since the turn changes the very axes the hint comes from.
    const Vec3 hint = DirectionHint(moved, m_rotationDirectionVector);
    // The path's points are the moved object's local positions, so its tangent is in the axes of the
    // object's parent; the object faces along it from where it stands in the world.
    Vec3 direction = GetSplineDirection(d);
    // A direction must not pick up the parent's position, so the transformed origin is subtracted,
    // leaving only the parent's rotation and scale.
    if (const Engine::GameObject* parent = moved.Parent())
        direction = parent->TransformPoint(direction) - parent->TransformPoint(Vec3::Zero());
    moved.LookAt(moved.Position() + direction, hint);
}

void PatternMovement::Write(float ratio) {
    Engine::GameObject& moved = MovedObject();
    switch (m_type) {
    case TYPE::DELAY:
        break;
    case TYPE::ROTATION:
        // The angles are blended as plain numbers before they become a rotation, so an end value
        // several turns away is turned through in full, not by the shortest way.
        moved.SetLocalRotation(Engine::Quat::Euler(GetValue(ratio)));
        break;
    case TYPE::SCALE:
        moved.SetLocalScale(GetValue(ratio));
        break;
    case TYPE::POSITION:
        moved.SetLocalPosition(GetValue(ratio));
        break;
    case TYPE::SPLINE: {
        if (!m_spline) {
            Engine::Log::Error(SPLINE_NULL, Owner().Name());
            break;
        }
        // Reversed, a ratio of 0.25 reads the curve at 0.75, so the object retraces the forward
        // run in mirrored time.
        const float d = m_curve.Evaluate(m_internalReversed ? 1.0f - ratio : ratio);
        moved.SetLocalPosition(m_spline->GetPoint(d));
        // The position is set first because the turn looks from where the object now stands.
        if (m_orientateToSplineDirection)
            TurnAlongSpline(moved, d);
        break;
    }
    }
}

void PatternMovement::Advance(float deltaTime) {
    if (!m_active)
        return;
    // With a duration of 2 and an initial time of 0.5 the timer runs from 0.5 to 2.5. At 2.3 the
    // wrap below gives 0.3, so the motion passes its end and finishes a quarter of the way in,
    // where it began.
    const float cycleEnd = m_duration + m_initialTime;
    if (m_timer < cycleEnd) {
        m_timer += deltaTime * m_speedMultiplier;
        float t = m_timer;
        if (t > m_duration && m_initialTime > 0)
            t -= m_duration; // with a phase offset the cycle wraps round to its start
        if (m_type != TYPE::DELAY) {
            // A cycle without length is at its end (it only comes here with a negative start offset).
            const float ratio = m_duration > 0 ? std::min(t / m_duration, 1.0f) : 1.0f;
            Write(ratio);
        }
    }
    // Tested after the write, so the object has its last pose before a callback can start the next
    // step.
    if (m_timer >= cycleEnd) {
        // The count is of repeats after the first cycle: 0 plays once, 2 plays three times.
        if (m_currentLoops != 0) {
            if (m_currentLoops > 0) // a negative count repeats without end and is never counted down
                m_currentLoops -= 1;
            // Keeps the overrun: with the numbers above, a timer of 2.6 restarts at 0.6 rather
            // than 0.5, so loops do not drift from the clock.
            m_timer = m_timer - cycleEnd + m_initialTime;
            if (m_pingpong)
                m_internalReversed = !m_internalReversed;
        } else {
            // Cleared before the callback, because clearing it afterwards would halt a step that
            // the callback had just started again.
            m_active = false;
            if (m_callback) {
                // The callback may start this step again (and so replace m_callback): call a copy.
                Callback callback = m_callback;
                callback(m_timer - cycleEnd);
            }
        }
    }
}

void PatternMovement::OnUpdate() {
    Engine::World& world = GetWorld();
    // Without this the result would depend on whether this component updates before or after the
    // one that started it.
    if (m_startedInUpdateOf == world.FrameCount())
        return;
    m_startedInUpdateOf = -1;
    Advance(world.DeltaTime());
}

// ---- Lifecycle ----

void PatternMovement::OnCreate() {
    // A Pattern on the same object takes over starting, repeating and offsets. An endless loop
    // count, for one, would keep the callback from ever coming and hold up the sequence.
    if (Owner().GetComponent<Pattern>()) {
        m_playAtStart = false;
        m_loops = 0;
        m_timeOffset = 0;
        m_pingpong = false;
    }
}

void PatternMovement::OnStart() {
    if (!m_playAtStart)
        return;
    // A self-started run has no callback, runs at normal speed and takes its offset from the
    // component's own m_timeOffset.
    m_callback = nullptr;
    m_active = true;
    m_internalReversed = m_reversed;
    m_currentLoops = m_loops;
    m_timer = m_timeOffset + m_initialTime;
    m_speedMultiplier = 1;
}

// The run state, such as the timer, loops left and current direction, is not described here, since
// Begin and OnStart set it.
void PatternMovement::Describe(Engine::Fields<PatternMovement>& f) {
    f.Field("m_type", &PatternMovement::m_type)
        .Field("m_initial", &PatternMovement::m_initial)
        .Field("m_end", &PatternMovement::m_end)
        .Field("m_pingpong", &PatternMovement::m_pingpong)
        .Field("m_reversed", &PatternMovement::m_reversed)
        .Field("m_duration", &PatternMovement::m_duration)
        .Field("m_loops", &PatternMovement::m_loops)
        .Field("m_curve", &PatternMovement::m_curve)
        .Field("m_initialTime", &PatternMovement::m_initialTime)
        .Field("m_timeOffset", &PatternMovement::m_timeOffset)
        .Field("m_playAtStart", &PatternMovement::m_playAtStart)
        .Field("m_spline", &PatternMovement::m_spline)
        .Field("m_rotationDirectionVector", &PatternMovement::m_rotationDirectionVector)
        .Field("m_orientateToSplineDirection", &PatternMovement::m_orientateToSplineDirection)
        .Field("m_directionColour", &PatternMovement::m_directionColour);
}

} // namespace GVGameplay
