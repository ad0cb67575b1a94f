/*
 * Moves rigid bodies in fixed time steps and reports when a body's box begins to overlap a
 * trigger's bounds; nothing here pushes bodies apart. Components register with the PhysicsWorld
 * service on creation and on enabling. OnPhase turns frame time into whole steps, each of which
 * moves the 3D bodies, then the 2D ones, then tests triggers against the new poses. The lists hold
 * Refs, which are emptied when a component is destroyed and removed at the start of the next step.
 * DrawPoses turns interpolated bodies ahead for its own lifetime, and its destructor puts the
 * simulated rotations back.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/assets/Fields.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Quat.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Floors for divisors: Step divides by the mass and by each inertia component, so a zero there
// would give infinities or NaN.
constexpr float MIN_MASS = 1e-6f;
constexpr float MIN_INERTIA = 1e-9f;

Vec3 Abs(const Vec3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// World-axis bounds of a box of `size` centred at `localCenter` in the object's space.
void BoxBounds(const GameObject& o, const Vec3& localCenter, const Vec3& size, Vec3& min, Vec3& max) {
    const Vec3 c = o.TransformPoint(localCenter);
    const Vec3 half = Vec3::Scale(size, Abs(o.LossyScale())) * 0.5f;
    const Quat r = o.Rotation();
    // Each half-extent is rotated as its own vector, and the absolute parts add up to the reach
    // along each world axis. A 2x2x2 box yawed by 45 degrees gets about 0.707 in x from both ax
    // and az, so e.x is about 1.414 while e.y stays 1.
    const Vec3 ax = Abs(r * Vec3{half.x, 0, 0});
    const Vec3 ay = Abs(r * Vec3{0, half.y, 0});
    const Vec3 az = Abs(r * Vec3{0, 0, half.z});
    const Vec3 e = ax + ay + az;
    min = c - e;
    max = c + e;
}

// The largest axis scale sets the radius, so the shape stays a sphere: radius 0.5 under scale (1,
// 3, 2) gives 1.5. The result is the box around that sphere, so an overlap at a corner counts too.
void SphereBounds(const GameObject& o, const Vec3& localCenter, float radius, Vec3& min, Vec3& max) {
    const Vec3 c = o.TransformPoint(localCenter);
    const Vec3 s = Abs(o.LossyScale());
    const float r = std::fabs(radius) * std::max({s.x, s.y, s.z});
    min = c - Vec3{r, r, r};
    max = c + Vec3{r, r, r};
}

// The comparisons are strict, so boxes that share just a face or an edge overlap. In 2D the depth
// is ignored.
bool Overlap(const Vec3& amin, const Vec3& amax, const Vec3& bmin, const Vec3& bmax, bool twoD) {
    if (amin.x > bmax.x || bmin.x > amax.x || amin.y > bmax.y || bmin.y > amax.y)
        return false;
    return twoD || !(amin.z > bmax.z || bmin.z > amax.z);
}

} // namespace

// ---- Rigidbody ----

Vec3 Rigidbody::InertiaTensor() const {
    // One positive component is enough to select the explicit tensor. The others are then raised
    // to the floor, not worked out from the box.
    if (m_inertiaTensor.x > 0 || m_inertiaTensor.y > 0 || m_inertiaTensor.z > 0)
        return {std::max(m_inertiaTensor.x, MIN_INERTIA), std::max(m_inertiaTensor.y, MIN_INERTIA),
                std::max(m_inertiaTensor.z, MIN_INERTIA)};
    // Solid box, m / 12 times the sum of the squares of the two other sides: mass 12 and size (1,
    // 2, 3) give (13, 10, 5). The owner's scale does not enter here, though it does in BoxBounds.
    const float m = std::max(m_mass, MIN_MASS) / 12.0f;
    const Vec3 s = m_size;
    return {std::max(m * (s.y * s.y + s.z * s.z), MIN_INERTIA),
            std::max(m * (s.x * s.x + s.z * s.z), MIN_INERTIA),
            std::max(m * (s.x * s.x + s.y * s.y), MIN_INERTIA)};
}

// Velocities are updated first and the new ones then move the pose, so the order of the blocks
// matters: changing it changes the motion.
void Rigidbody::Step(float dt) {
    if (m_isKinematic) {
        // Dropped so that forces gathered while kinematic do not act in one burst once the body is
        // dynamic again.
        m_torque = m_force = Vec3::Zero();
        return;
    }
    GameObject& o = Owner();
    const Quat rotation = o.Rotation();

    // 1. Accumulated torque and force act once.
    if (m_torque != Vec3::Zero()) {
        const Vec3 inertia = InertiaTensor();
        // The tensor is given along the body's own axes, while torque and angular velocity are in
        // world space. So the torque is turned into the body's space, divided per axis and turned
        // back.
        const Vec3 local = rotation.Inverse() * m_torque;
        const Vec3 alphaLocal{local.x / inertia.x, local.y / inertia.y, local.z / inertia.z};
        m_angularVelocity += (rotation * alphaLocal) * dt;
    }
    // A frozen position discards the force but leaves rotation running. Gravity is added as an
    // acceleration, independent of mass.
    if (!m_freezePosition) {
        m_velocity += m_force * (dt / std::max(m_mass, MIN_MASS));
        if (m_useGravity)
            m_velocity += GRAVITY * dt;
    }
    // When a frame runs several steps, a force applied before them acts in the first one alone.
    m_torque = m_force = Vec3::Zero();

    // 2. Drag, 3. the cap.
    if (m_angularDrag > 0)
        m_angularVelocity *= 1.0f / (1.0f + dt * m_angularDrag);
    // Dividing keeps the factor between 0 and 1 however strong the drag: with dt * drag = 2 it is
    // 1/3, where 1 - 2 would reverse the motion.
    if (m_drag > 0)
        m_velocity *= 1.0f / (1.0f + dt * m_drag);
    // A negative maximum counts as zero, which stops the spin.
    const float cap = std::max(m_maxAngularVelocity, 0.0f);
    const float speed = m_angularVelocity.Magnitude();
    if (speed > cap)
        m_angularVelocity = speed > 0 ? m_angularVelocity * (cap / speed) : Vec3::Zero();

    // 4. Orientation from the current one.
    const float w = m_angularVelocity.Magnitude();
    if (w > 0) {
        // The turn goes on the left because the spin is about world axes. At pi radians per second
        // and a dt of 0.02 it is 3.6 degrees. Normalizing keeps rounding errors from building up
        // over many steps.
        const Quat turn = Quat::AngleAxis(w * dt * RAD2DEG, m_angularVelocity / w);
        o.SetRotation((turn * rotation).Normalized());
    }

    // 5. Translation.
    if (m_freezePosition)
        m_velocity = Vec3::Zero();
    else if (m_velocity != Vec3::Zero())
        o.SetPosition(o.Position() + m_velocity * dt);
}

// OnEnable registers as well; AddOnce makes the repeat harmless. A disabled body stays listed, and
// FixedStep skips it.
void Rigidbody::OnCreate() {
    GetWorld().Service<PhysicsWorld>().Add(this);
}

void Rigidbody::OnEnable() {
    GetWorld().Service<PhysicsWorld>().Add(this);
}

// Velocities, force and torque are not bound here, so this description does not carry the state of
// motion.
void Rigidbody::Describe(Fields<Rigidbody>& f) {
    f.Field("m_mass", &Rigidbody::m_mass)
        .Field("m_angularDrag", &Rigidbody::m_angularDrag)
        .Field("m_drag", &Rigidbody::m_drag)
        .Field("m_maxAngularVelocity", &Rigidbody::m_maxAngularVelocity)
        .Field("m_useGravity", &Rigidbody::m_useGravity)
        .Field("m_inertiaTensor", &Rigidbody::m_inertiaTensor)
        .Field("m_size", &Rigidbody::m_size)
        .Field("m_freezePosition", &Rigidbody::m_freezePosition)
        .Field("m_isKinematic", &Rigidbody::m_isKinematic)
        .Field("m_interpolate", &Rigidbody::m_interpolate);
}

// ---- Rigidbody2D ----

void Rigidbody2D::Step(float dt) {
    if (m_isKinematic)
        return;
    // A gravity scale of 0 switches gravity off for this body. Mass plays no part in this step.
    m_velocity += Vec2{GRAVITY.x, GRAVITY.y} * (m_gravityScale * dt);
    if (m_velocity != Vec2::Zero()) {
        GameObject& o = Owner();
        const Vec3 p = o.Position();
        // Depth is passed through unchanged.
        o.SetPosition({p.x + m_velocity.x * dt, p.y + m_velocity.y * dt, p.z});
    }
}

void Rigidbody2D::OnCreate() {
    GetWorld().Service<PhysicsWorld>().Add(this);
}

void Rigidbody2D::OnEnable() {
    GetWorld().Service<PhysicsWorld>().Add(this);
}

void Rigidbody2D::Describe(Fields<Rigidbody2D>& f) {
    f.Field("m_mass", &Rigidbody2D::m_mass)
        .Field("m_gravityScale", &Rigidbody2D::m_gravityScale)
        .Field("m_isKinematic", &Rigidbody2D::m_isKinematic)
        .Field("m_size", &Rigidbody2D::m_size);
}

// ---- Triggers ----

void Trigger::OnCreate() {
    GetWorld().Service<PhysicsWorld>().Add(this);
}

void Trigger::OnEnable() {
    GetWorld().Service<PhysicsWorld>().Add(this);
}

void BoxTrigger::WorldBounds(Vec3& min, Vec3& max) const {
    BoxBounds(Owner(), m_center, m_size, min, max);
}

void SphereTrigger::WorldBounds(Vec3& min, Vec3& max) const {
    SphereBounds(Owner(), m_center, m_radius, min, max);
}

// The box is flat in the object's space, but the full 3D rotation still applies, so a tilt about x
// or y narrows its bounds.
void BoxTrigger2D::WorldBounds(Vec3& min, Vec3& max) const {
    BoxBounds(Owner(), {m_center.x, m_center.y, 0}, {m_size.x, m_size.y, 0}, min, max);
}

void CircleTrigger2D::WorldBounds(Vec3& min, Vec3& max) const {
    SphereBounds(Owner(), {m_center.x, m_center.y, 0}, m_radius, min, max);
}

void BoxTrigger::Describe(Fields<BoxTrigger>& f) {
    f.Field("m_center", &BoxTrigger::m_center).Field("m_size", &BoxTrigger::m_size);
}
void SphereTrigger::Describe(Fields<SphereTrigger>& f) {
    f.Field("m_center", &SphereTrigger::m_center).Field("m_radius", &SphereTrigger::m_radius);
}
void BoxTrigger2D::Describe(Fields<BoxTrigger2D>& f) {
    f.Field("m_center", &BoxTrigger2D::m_center).Field("m_size", &BoxTrigger2D::m_size);
}
void CircleTrigger2D::Describe(Fields<CircleTrigger2D>& f) {
    f.Field("m_center", &CircleTrigger2D::m_center).Field("m_radius", &CircleTrigger2D::m_radius);
}

// ---- PhysicsWorld ----

namespace {
// Compares by pointer. Appending may move the list's storage, so code that can trigger an Add
// while walking a list must go by index.
template <class T> void AddOnce(std::vector<Ref<T>>& list, T* item) {
    for (auto& r : list)
        if (r.Get() == item)
            return;
    list.emplace_back(item);
}
// Shifts the later entries down, so it must not run during a walk over the same list.
template <class T> void Prune(std::vector<Ref<T>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<T>& r) { return r.Get() == nullptr; }),
               list.end());
}
} // namespace

void PhysicsWorld::Add(Rigidbody* body) {
    AddOnce(m_bodies, body);
}
void PhysicsWorld::Add(Rigidbody2D* body) {
    AddOnce(m_bodies2D, body);
}
void PhysicsWorld::Add(Trigger* trigger) {
    AddOnce(m_triggers, trigger);
}

// Empties the matching Refs instead of erasing them, so a component destroyed in the middle of a
// walk does not shift the entries. Prune removes them later.
void PhysicsWorld::OnComponentDestroyed(Component* component) {
    auto drop = [component](auto& list) {
        for (auto& r : list)
            if (static_cast<Component*>(r.Get()) == component)
                r.Reset();
    };
    drop(m_bodies);
    drop(m_bodies2D);
    drop(m_triggers);
}

void PhysicsWorld::OnPhase(FramePhase phase, float deltaTime) {
    if (phase != FramePhase::Physics)
        return;
    // Leftover time carries over to the next frame: with a step of 0.02, a frame of 0.05 runs two
    // steps and keeps 0.01.
    m_accumulator += deltaTime;
    // A little slack so that frames of exactly the fixed step run exactly one step each.
    constexpr double SLACK = 1e-6;
    for (int steps = 0; m_accumulator + SLACK >= FIXED_TIMESTEP; ++steps) {
        // Bounds the work after a long stall. The whole steps still owed are lost, and fmod keeps
        // just the fraction of a step.
        if (steps == MAX_FIXED_STEPS_PER_FRAME) {
            m_accumulator = std::fmod(m_accumulator, static_cast<double>(FIXED_TIMESTEP)); // behind: drop
            break;
        }
        m_accumulator -= FIXED_TIMESTEP;
        FixedStep();
    }
    // The slack can let a step run slightly early and leave a tiny negative remainder.
    if (m_accumulator < 0)
        m_accumulator = 0;
}

// Time gathered but not yet simulated; DrawPoses uses it as the lead for its turn.
float PhysicsWorld::TimeSinceStep() const {
    return std::clamp(static_cast<float>(m_accumulator), 0.0f, FIXED_TIMESTEP);
}

// ---- DrawPoses ----

Quat DrawPoses::Ahead(const Quat& now, const Vec3& spin, float seconds) {
    const float w = spin.Magnitude();
    // Written as negated comparisons so that NaN also returns the pose unchanged.
    if (!(w > 0) || !(seconds > 0))
        return now;
    return (Quat::AngleAxis(w * seconds * RAD2DEG, spin / w) * now).Normalized();
}

// Only rotations are drawn ahead; positions stay where the last step left them.
DrawPoses::DrawPoses(World& world) {
    PhysicsWorld& physics = world.Service<PhysicsWorld>();
    const float ahead = physics.TimeSinceStep();
    for (const Ref<Rigidbody>& ref : physics.Bodies()) {
        Rigidbody* body = ref.Get();
        if (!body || !body->m_interpolate || body->m_isKinematic || !body->IsActiveAndEnabled() ||
            body->AngularVelocity() == Vec3::Zero())
            continue;
        GameObject& o = body->Owner();
        // Must be read before SetRotation overwrites it. The local rotation can be restored
        // exactly, whatever happens to the parent's pose.
        m_saved.push_back({Ref<GameObject>(&o), o.LocalRotation()});
        o.SetRotation(Ahead(o.Rotation(), body->AngularVelocity(), ahead));
    }
}

DrawPoses::~DrawPoses() {
    // An object may have been destroyed since its rotation was saved, hence the check through the
    // Ref.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        if (GameObject* o = it->object.Get())
            o->SetLocalRotation(it->localRotation);
}

void PhysicsWorld::FixedStep() {
    ++m_steps;
    // Pruning comes before the lengths below are taken, as it changes them.
    Prune(m_bodies);
    Prune(m_bodies2D);
    Prune(m_triggers);
    // Walked by index up to the length now: a body's step never adds bodies, but listeners called
    // below may, and adding may move the list.
    const size_t bodies = m_bodies.size();
    for (size_t i = 0; i < bodies && i < m_bodies.size(); ++i)
        if (Rigidbody* body = m_bodies[i].Get(); body && body->IsActiveAndEnabled())
            body->Step(FIXED_TIMESTEP);
    const size_t bodies2D = m_bodies2D.size();
    for (size_t i = 0; i < bodies2D && i < m_bodies2D.size(); ++i)
        if (Rigidbody2D* body = m_bodies2D[i].Get(); body && body->IsActiveAndEnabled())
            body->Step(FIXED_TIMESTEP);
    CheckTriggers();
}

// Gathers the pairs that touch now and reports those absent from the previous step. A lasting
// overlap is thus reported once, and again only after a step in which the pair was not touching or
// one side was inactive.
void PhysicsWorld::CheckTriggers() {
    struct Entry {
        Ref<Trigger> trigger;
        Ref<GameObject> body;
    };
    std::vector<Entry> entries;
    std::vector<std::pair<Ref<Trigger>, Ref<GameObject>>> touching;

    auto wasTouching = [this](const Trigger* t, const GameObject* b) {
        for (auto& [tr, bo] : m_touching)
            if (tr.Get() == t && bo.Get() == b)
                return true;
        return false;
    };

    for (auto& tref : m_triggers) {
        Trigger* t = tref.Get();
        if (!t || !t->IsActiveAndEnabled())
            continue;
        Vec3 tmin, tmax;
        t->WorldBounds(tmin, tmax);
        const bool twoD = t->Is2D();
        auto consider = [&](GameObject& bodyObject, const Vec3& bmin, const Vec3& bmax) {
            if (t->Owner().IsChildOf(&bodyObject))
                return; // a trigger on the body itself (or below it) is part of that body
            if (!Overlap(tmin, tmax, bmin, bmax, twoD))
                return;
            touching.emplace_back(Ref<Trigger>(t), Ref<GameObject>(&bodyObject));
            if (!wasTouching(t, &bodyObject))
                entries.push_back({Ref<Trigger>(t), Ref<GameObject>(&bodyObject)});
        };
        // Triggers meet bodies of their own kind: 3D with 3D, 2D with 2D.
        if (!twoD) {
            for (auto& bref : m_bodies) {
                Rigidbody* b = bref.Get();
                if (!b || !b->IsActiveAndEnabled())
                    continue;
                Vec3 bmin, bmax;
                BoxBounds(b->Owner(), Vec3::Zero(), b->m_size, bmin, bmax);
                consider(b->Owner(), bmin, bmax);
            }
        } else {
            for (auto& bref : m_bodies2D) {
                Rigidbody2D* b = bref.Get();
                if (!b || !b->IsActiveAndEnabled())
                    continue;
                Vec3 bmin, bmax;
                BoxBounds(b->Owner(), Vec3::Zero(), {b->m_size.x, b->m_size.y, 0}, bmin, bmax);
                consider(b->Owner(), bmin, bmax);
            }
        }
    }
    // Replaced only after the walk, because wasTouching compares against the previous step's pairs
    // until then.
    m_touching = std::move(touching);

    // Listeners run after the walk, so they may create or destroy bodies and triggers freely.
    for (auto& e : entries) {
        // A listener for an earlier entry may have destroyed either side.
        Trigger* t = e.trigger.Get();
        if (!t || !e.body)
            continue;
        const bool twoD = t->Is2D();
        // Taken before the event is raised, since a handler may destroy the trigger; t must not be
        // used after that.
        Ref<GameObject> triggerObject(t->OwnerPtr());
        t->OnTriggerEnter.Raise(e.body.Get());
        auto notify = [twoD](const Ref<GameObject>& on, const Ref<GameObject>& other) {
            if (!on || !other)
                return;
            // Collected first, because a listener may add or remove components and so upset a walk
            // over Components().
            std::vector<Ref<Component>> listeners;
            for (auto& c : on->Components())
                if (dynamic_cast<TriggerListener*>(c.get()))
                    listeners.emplace_back(c.get());
            for (auto& r : listeners) {
                Component* c = r.Get();
                // Checked before each call, as the previous listener may have disabled or
                // destroyed this one, or destroyed the other object.
                if (!c || !c->IsActiveAndEnabled() || !other)
                    continue;
                auto* l = dynamic_cast<TriggerListener*>(c);
                if (twoD)
                    l->OnTriggerEnter2D(*other);
                else
                    l->OnTriggerEnter(*other);
            }
        };
        // The trigger's object hears first, then the body's, each being handed the other.
        notify(triggerObject, e.body);
        notify(e.body, triggerObject);
    }
}

} // namespace Engine
