// Rigid bodies and the per-world physics service.
//
// A Rigidbody turns (and, when asked, moves) its object. The PhysicsWorld service steps every body at
// the fixed step FIXED_TIMESTEP in the physics phase of a frame: as many whole steps as the accumulated
// scaled frame time allows (none at time scale 0), at most MAX_FIXED_STEPS_PER_FRAME. One step of a body, in
// this order:
//   1. the torque and force added since the previous step act once (ω += I⁻¹·τ·dt, v += F/m·dt), then
//      they are cleared: torque added during a frame therefore acts in the next step;
//   2. angular drag: ω *= 1 / (1 + dt · angularDrag); linear drag likewise;
//   3. the cap: |ω| is limited to m_maxAngularVelocity;
//   4. the object's world orientation turns by ω·dt about ω, starting from whatever orientation the
//      object has now (code that sets the orientation directly keeps the angular velocity);
//   5. translation only when m_freezePosition is false (gravity only with m_useGravity).
// Kinematic bodies do not integrate. Bodies on inactive objects, or disabled, are skipped.
//
// Drawing at the frame's own time: physics moves a body at the fixed step, but frames come at the
// display's rate, so between two steps the picture would stand still (at 60 Hz every sixth frame). While
// a body with m_interpolate turns, DrawPoses shows it where it is at the frame's time: its orientation
// after the latest step, turned on at its current spin for the time the physics accumulator holds
// (less than a step). A body at rest is drawn where it is, so nothing lags when a drag starts and code
// that eases a body itself, frame by frame, stops its spin first. The simulation never sees the drawn
// pose: DrawPoses puts every body back when it goes, so what runs (every headless run included) is the
// same with or without it.
// The inertia tensor is diagonal in the body's own axes; zero means "a solid box of m_size and m_mass".
#pragma once

#include "engine/events/Event.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"

#include <utility>
#include <vector>

namespace Engine {

template <class T> class Fields;

inline constexpr float FIXED_TIMESTEP = 0.02f;
// A frame runs at most this many fixed steps; time beyond them is dropped (the simulation slows down
// rather than falling ever further behind when a frame is long: a stall, a debugger, a huge time scale).
inline constexpr int MAX_FIXED_STEPS_PER_FRAME = 8;
// Gravity of bodies with m_useGravity (metres per second squared, world down).
inline constexpr Vec3 GRAVITY{0, -9.81f, 0};

class Rigidbody : public Component {
public:
    float m_mass = 1;
    float m_angularDrag = 0.05f;
    float m_drag = 0;
    float m_maxAngularVelocity = 7; // rad/s
    bool m_useGravity = false;
    Vec3 m_inertiaTensor; // zero: computed from m_mass and m_size as a solid box
    Vec3 m_size{1, 1, 1}; // box of the inertia and of trigger overlaps
    bool m_freezePosition = true;
    bool m_isKinematic = false;
    bool m_interpolate = true; // drawn between physics steps (see DrawPoses)

    // World angular velocity in rad/s. Setting it does not apply the cap until the next step.
    Vec3 AngularVelocity() const { return m_angularVelocity; }
    void SetAngularVelocity(const Vec3& w) { m_angularVelocity = w; }
    Vec3 Velocity() const { return m_velocity; }
    void SetVelocity(const Vec3& v) { m_velocity = v; }
    // Continuous torque (world vector) and force: accumulated, applied in the next fixed step, cleared.
    void AddTorque(const Vec3& worldTorque) { m_torque += worldTorque; }
    void AddForce(const Vec3& force) { m_force += force; }
    Vec3 AccumulatedTorque() const { return m_torque; }
    // The diagonal inertia in the body's own axes actually used (computed when m_inertiaTensor is zero).
    Vec3 InertiaTensor() const;

    // One fixed step of this body (the physics service calls it; tests may too).
    void Step(float dt);

    void OnCreate() override;
    void OnEnable() override;

    static void Describe(Fields<Rigidbody>& f);

private:
    Vec3 m_angularVelocity;
    Vec3 m_velocity;
    Vec3 m_torque;
    Vec3 m_force;
};

// A 2-D body: only marks its object as a body for the 2-D triggers; it moves by its velocity unless
// kinematic (no gravity unless m_gravityScale is set).
class Rigidbody2D : public Component {
public:
    float m_mass = 1;
    float m_gravityScale = 0;
    bool m_isKinematic = false;
    Vec2 m_size{1, 1}; // box of trigger overlaps

    Vec2 Velocity() const { return m_velocity; }
    void SetVelocity(const Vec2& v) { m_velocity = v; }
    void Step(float dt);

    void OnCreate() override;
    void OnEnable() override;
    static void Describe(Fields<Rigidbody2D>& f);

private:
    Vec2 m_velocity;
};

// Components that want trigger entries derive from this as well as from Component. The physics service
// calls it on every component of the trigger's object (other = the body's object) and of the body's
// object (other = the trigger's object), once per entry.
class TriggerListener {
public:
    virtual ~TriggerListener() = default;
    virtual void OnTriggerEnter(GameObject& /*other*/) {}
    virtual void OnTriggerEnter2D(GameObject& /*other*/) {}
};

// A trigger volume. Overlaps are tested each fixed step against the bodies of the same dimension
// (Rigidbody for 3-D triggers, Rigidbody2D for 2-D ones) with world-axis bounding boxes; an entry is
// reported once until the two stop overlapping.
class Trigger : public Component {
public:
    // Raised with the entering body's object.
    Event<GameObject*> OnTriggerEnter;

    virtual bool Is2D() const = 0;
    // World-axis bounds of the volume.
    virtual void WorldBounds(Vec3& min, Vec3& max) const = 0;

    void OnCreate() override;
    void OnEnable() override;
};

class BoxTrigger : public Trigger {
public:
    Vec3 m_center;
    Vec3 m_size{1, 1, 1};
    bool Is2D() const override { return false; }
    void WorldBounds(Vec3& min, Vec3& max) const override;
    static void Describe(Fields<BoxTrigger>& f);
};

class SphereTrigger : public Trigger {
public:
    Vec3 m_center;
    float m_radius = 0.5f;
    bool Is2D() const override { return false; }
    void WorldBounds(Vec3& min, Vec3& max) const override;
    static void Describe(Fields<SphereTrigger>& f);
};

class BoxTrigger2D : public Trigger {
public:
    Vec2 m_center;
    Vec2 m_size{1, 1};
    bool Is2D() const override { return true; }
    void WorldBounds(Vec3& min, Vec3& max) const override;
    static void Describe(Fields<BoxTrigger2D>& f);
};

class CircleTrigger2D : public Trigger {
public:
    Vec2 m_center;
    float m_radius = 0.5f;
    bool Is2D() const override { return true; }
    void WorldBounds(Vec3& min, Vec3& max) const override;
    static void Describe(Fields<CircleTrigger2D>& f);
};

// The per-world physics service (world.Service<PhysicsWorld>()); bodies and triggers join it when
// created. It keeps handles, never raw pointers, so destroyed components simply drop out.
class PhysicsWorld : public WorldService {
public:
    explicit PhysicsWorld(World& world) : m_world(&world) {}

    void OnPhase(FramePhase phase, float deltaTime) override;
    void OnComponentDestroyed(Component* component) override;

    // Runs one fixed step of every body and the trigger checks (the physics phase calls it).
    void FixedStep();
    // Fixed steps run so far, and the scaled time not yet stepped.
    long long StepCount() const { return m_steps; }
    double Accumulator() const { return m_accumulator; }
    // How far the frame's time lies past the latest step, seconds (0 up to a step).
    float TimeSinceStep() const;
    // The bodies (live ones; dead handles are skipped by callers).
    const std::vector<Ref<Rigidbody>>& Bodies() const { return m_bodies; }

    void Add(Rigidbody* body);
    void Add(Rigidbody2D* body);
    void Add(Trigger* trigger);

private:
    void CheckTriggers();

    World* m_world;
    double m_accumulator = 0;
    long long m_steps = 0;
    std::vector<Ref<Rigidbody>> m_bodies;
    std::vector<Ref<Rigidbody2D>> m_bodies2D;
    std::vector<Ref<Trigger>> m_triggers;
    // (trigger, body object) pairs overlapping at the last check; dead ones are dropped.
    std::vector<std::pair<Ref<Trigger>, Ref<GameObject>>> m_touching;
};

// Shows every interpolated body of a world at the frame's own time for as long as it lives: made by a
// front end just before drawing, gone right after.
// Bodies at rest are drawn where they are (code that eases a body itself, frame by frame, stops its
// spin first).
class DrawPoses {
public:
    explicit DrawPoses(World& world);
    ~DrawPoses();
    DrawPoses(const DrawPoses&) = delete;
    DrawPoses& operator=(const DrawPoses&) = delete;

    // The world orientation a body at `now` spinning at `spin` (rad/s) has `seconds` later.
    static Quat Ahead(const Quat& now, const Vec3& spin, float seconds);

private:
    struct Saved {
        Ref<GameObject> object;
        Quat localRotation;
    };
    std::vector<Saved> m_saved;
};

} // namespace Engine
