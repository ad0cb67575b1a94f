/*
 * Runs a World through frames of chosen length and compares spin, position, step counts and
 * trigger calls with values worked out by hand. A frame runs its fixed physics steps before the
 * component updates, so a torque added in an update waits in the body's accumulator until the next
 * frame. A step turns that torque into angular velocity, empties the accumulator, applies drag and
 * the speed cap, and turns the object. Trigger entries come out of the same frames, as hook calls
 * on both objects and as an event on the trigger. The fixture's World holds the objects, and the
 * tests keep plain pointers into it.
 */
#include "engine/EngineTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Json.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;

namespace {

constexpr double STEP = FIXED_TIMESTEP; // one fixed step per frame

class PhysicsTest : public ::testing::Test {
protected:
    // Loading a scene file finds component types by name, so the types must be registered before a
    // test parses one.
    void SetUp() override { RegisterEngineTypes(); }

    Rigidbody* MakeBody(const char* name = "Body") {
        GameObject* o = world.CreateObject(name);
        return o->AddComponent<Rigidbody>();
    }

    World world;
};

// Adds a torque from its update, as game code does.
struct Torquer : Component {
    // Must be set before the first frame in which framesLeft is above zero, because the update
    // uses it unchecked.
    Rigidbody* body = nullptr;
    Vec3 torque;
    // Counts updates, not physics steps: with 1, a single update adds the torque and later ones do
    // nothing.
    int framesLeft = 0;
    void OnUpdate() override {
        if (framesLeft > 0) {
            body->AddTorque(torque);
            --framesLeft;
        }
    }
};

} // namespace

TEST_F(PhysicsTest, DefaultsMatchTheAgreedValues) {
    Rigidbody* b = MakeBody();
    EXPECT_FLOAT_EQ(b->m_mass, 1);
    EXPECT_FLOAT_EQ(b->m_angularDrag, 0.05f);
    EXPECT_FLOAT_EQ(b->m_maxAngularVelocity, 7);
    EXPECT_FALSE(b->m_useGravity);
    EXPECT_TRUE(b->m_freezePosition);
    // Solid unit cube of mass 1: m/12 · (1 + 1) on each axis.
    EXPECT_TRUE(ApproxEqual(b->InertiaTensor(), Vec3{1 / 6.0f, 1 / 6.0f, 1 / 6.0f}));
}

TEST_F(PhysicsTest, TorqueAddedInAFrameActsInTheNextStepOnlyOnce) {
    Rigidbody* b = MakeBody();
    auto* t = b->Owner().AddComponent<Torquer>();
    t->body = b;
    t->torque = {0, 1, 0};
    t->framesLeft = 1;

    world.Step(STEP); // physics ran before the update that added the torque
    EXPECT_EQ(b->AngularVelocity(), Vec3::Zero());
    EXPECT_EQ(b->AccumulatedTorque(), (Vec3{0, 1, 0}));

    world.Step(STEP); // ω = τ / I · dt = 6 · 0.02, then the drag
    // The drag divides by (1 + dt · drag) instead of subtracting: 0.12 / 1.001 ≈ 0.11988. The
    // inertia of 1/6 is what turns a torque of 1 into the factor 6.
    const float expected = 0.12f / (1 + 0.02f * 0.05f);
    EXPECT_NEAR(b->AngularVelocity().y, expected, 1e-6);
    EXPECT_EQ(b->AccumulatedTorque(), Vec3::Zero());

    world.Step(STEP); // no torque any more: only the drag acts
    EXPECT_NEAR(b->AngularVelocity().y, expected / (1 + 0.02f * 0.05f), 1e-6);
}

TEST_F(PhysicsTest, WorldTorqueUsesTheInertiaOfTheBodysOwnAxes) {
    Rigidbody* b = MakeBody();
    // Three different values make a mix-up of axes visible, which equal inertias would hide.
    b->m_inertiaTensor = {1, 2, 4};
    b->m_angularDrag = 0;
    // Yawed a quarter turn: the world x axis is the body's z axis (inertia 4).
    b->Owner().SetRotation(Quat::Euler(0, 90, 0));
    b->AddTorque({1, 0, 0});
    world.Step(STEP);
    // 1 / 4 · 0.02 = 0.005 rad/s about world x. Using the inertia of the wrong axis would give
    // 0.02 or 0.01 instead.
    EXPECT_TRUE(ApproxEqual(b->AngularVelocity(), Vec3{0.02f / 4, 0, 0}, 1e-6f)) << b->AngularVelocity();
}

TEST_F(PhysicsTest, AngularDragSlowsACoastingBodyAndTheCapHolds) {
    Rigidbody* b = MakeBody();
    // Uncapped, one step would give 1e6 · 6 · 0.02 = 120000 rad/s, far above the default cap of 7.
    b->AddTorque({0, 0, 1e6f});
    world.Step(STEP);
    EXPECT_NEAR(b->AngularVelocity().Magnitude(), 7, 1e-4);

    b->SetAngularVelocity({0, 2, 0});
    for (int i = 0; i < 50; ++i)
        world.Step(STEP);
    // Fifty divisions by 1.001 leave about 1.9025 of the initial 2 rad/s.
    EXPECT_NEAR(b->AngularVelocity().y, 2 / std::pow(1.001, 50), 1e-4);
    EXPECT_LT(b->AngularVelocity().y, 2);

    // The new cap also binds a spin the body already has: with no torque, about 1.90 drops to 1 in
    // the next step.
    b->m_maxAngularVelocity = 1;
    world.Step(STEP);
    EXPECT_NEAR(b->AngularVelocity().Magnitude(), 1, 1e-5);
}

TEST_F(PhysicsTest, OrientationIntegratesAboutTheAngularVelocityFromTheCurrentOrientation) {
    Rigidbody* b = MakeBody();
    b->m_angularDrag = 0;
    b->SetAngularVelocity({0, 1, 0}); // 1 rad/s about world up
    // 50 steps of 0.02 s make one second, hence one radian at 1 rad/s.
    for (int i = 0; i < 50; ++i)
        world.Step(STEP);
    // One radian of positive yaw turns forward towards right.
    const Vec3 f = b->Owner().Forward();
    EXPECT_TRUE(ApproxEqual(f, Vec3{std::sin(1.0f), 0, std::cos(1.0f)}, 1e-4f)) << f;

    // Setting the orientation directly keeps the spin, and integration continues from there.
    b->Owner().SetRotation(Quat::Euler(90, 0, 0));
    EXPECT_EQ(b->AngularVelocity(), (Vec3{0, 1, 0}));
    world.Step(STEP);
    // The step's turn of 0.02 rad stands on the left because the angular velocity is in world
    // axes. With the factors swapped, the body would turn about its own pitched axis.
    const Quat expected = Quat::AngleAxis(0.02f * RAD2DEG, Vec3::Up()) * Quat::Euler(90, 0, 0);
    EXPECT_TRUE(ApproxEqual(b->Owner().Rotation(), expected, 1e-5f));
    EXPECT_EQ(b->Owner().Position(), Vec3::Zero()); // no translation
}

TEST_F(PhysicsTest, StepsFollowTheAccumulatedScaledTime) {
    Rigidbody* b = MakeBody();
    auto& physics = world.Service<PhysicsWorld>();
    for (int i = 0; i < 3; ++i)
        world.Step(1.0 / 60); // 0.05 s: two whole steps
    EXPECT_EQ(physics.StepCount(), 2);
    // The 0.01 s left over from the frames above stays in the accumulator, so each of these frames
    // still completes one step: 2 + 10 = 12.
    for (int i = 0; i < 10; ++i)
        world.Step(FIXED_TIMESTEP); // exactly one step per frame, no drift
    EXPECT_EQ(physics.StepCount(), 12);

    world.SetTimeScale(0);
    b->AddTorque({0, 1, 0});
    // A whole second at scale 0 adds no scaled time, so no step runs and the torque has not yet
    // acted.
    world.Step(1.0);
    EXPECT_EQ(physics.StepCount(), 12);
    EXPECT_EQ(b->AngularVelocity(), Vec3::Zero());

    // A long frame catches up a bounded number of steps and drops the rest of its time.
    world.SetTimeScale(1);
    // 5 s would be 250 steps of 0.02 s. The bound keeps one slow frame from causing still slower
    // ones.
    world.Step(5.0);
    EXPECT_EQ(physics.StepCount(), 12 + MAX_FIXED_STEPS_PER_FRAME);
    EXPECT_LT(physics.Accumulator(), FIXED_TIMESTEP);
    // Scaled time of 1e30 s holds more steps than a 64-bit integer can count, so the bound has to
    // hold before any such count is relied on.
    world.SetTimeScale(1e30f);
    world.Step(1.0);
    EXPECT_EQ(physics.StepCount(), 12 + 2 * MAX_FIXED_STEPS_PER_FRAME);
}

TEST_F(PhysicsTest, TranslationAndGravityOnlyWhenAsked) {
    Rigidbody* b = MakeBody();
    b->m_useGravity = true; // frozen: still no movement
    b->SetVelocity({1, 0, 0});
    world.Step(STEP);
    EXPECT_EQ(b->Owner().Position(), Vec3::Zero());

    b->m_freezePosition = false;
    b->m_useGravity = false;
    // Given afresh, so the result does not depend on what the frozen step with gravity did to the
    // velocity. One step at 1 m/s moves the body 0.02 m.
    b->SetVelocity({1, 0, 0});
    world.Step(STEP);
    EXPECT_TRUE(ApproxEqual(b->Owner().Position(), Vec3{0.02f, 0, 0}));

    // A kinematic body keeps its place although the test has not taken its velocity back, and the
    // torque does not spin it.
    b->m_isKinematic = true;
    b->AddTorque({0, 5, 0});
    world.Step(STEP);
    EXPECT_TRUE(ApproxEqual(b->Owner().Position(), Vec3{0.02f, 0, 0}));
    EXPECT_EQ(b->AngularVelocity(), Vec3::Zero());
}

namespace {
// Counts the 3-D and 2-D hooks separately, so a test can also show that the other kind stayed
// silent. It works on the trigger's object and on the body's.
struct EnterCounter : Component, TriggerListener {
    int enters = 0, enters2D = 0;
    GameObject* last = nullptr;
    void OnTriggerEnter(GameObject& other) override {
        ++enters;
        last = &other;
    }
    void OnTriggerEnter2D(GameObject& other) override {
        ++enters2D;
        last = &other;
    }
};
} // namespace

TEST_F(PhysicsTest, TriggersReportEachEntryOnceOnBothObjects) {
    GameObject* zone = world.CreateObject("Zone");
    auto* box = zone->AddComponent<BoxTrigger>();
    box->m_size = {2, 2, 2};
    auto* zoneListener = zone->AddComponent<EnterCounter>();
    int raised = 0;
    struct Sink {
        int* n;
        void On(GameObject*) { ++*n; }
    } sink{&raised};
    // The event is handed the sink's address, so the sink has to stay in scope through the steps
    // that raise it.
    box->OnTriggerEnter.Subscribe(&sink, &Sink::On);

    Rigidbody* body = MakeBody("Ball");
    auto* bodyListener = body->Owner().AddComponent<EnterCounter>();
    body->Owner().SetPosition({5, 0, 0});
    world.Step(STEP);
    EXPECT_EQ(zoneListener->enters, 0);

    // The body reaches from 0.7 to 1.7 on x and the zone ends at 1, so they overlap by 0.3.
    body->Owner().SetPosition({1.2f, 0, 0}); // box half-sizes 1 and 0.5 overlap
    world.Step(STEP);
    world.Step(STEP); // staying inside is no new entry
    EXPECT_EQ(zoneListener->enters, 1);
    EXPECT_EQ(zoneListener->last, &body->Owner());
    EXPECT_EQ(bodyListener->enters, 1);
    EXPECT_EQ(bodyListener->last, zone);
    EXPECT_EQ(raised, 1);

    body->Owner().SetPosition({5, 0, 0});
    // This step outside is what makes the return a new entry. Without it the body would merely
    // have moved within the zone.
    world.Step(STEP);
    body->Owner().SetPosition({0, 0, 0});
    world.Step(STEP);
    EXPECT_EQ(zoneListener->enters, 2);
    EXPECT_EQ(zoneListener->enters2D, 0);
}

TEST_F(PhysicsTest, TwoDimensionalTriggersIgnoreDepthAndThreeDimensionalBodies) {
    GameObject* zone = world.CreateObject("Zone2D");
    zone->AddComponent<CircleTrigger2D>()->m_radius = 1;
    auto* listener = zone->AddComponent<EnterCounter>();
    // The cube shares the origin with the circle, so the missing call is due to its kind and not
    // to distance.
    Rigidbody* body3D = MakeBody("Cube");
    (void)body3D;
    world.Step(STEP);
    EXPECT_EQ(listener->enters2D, 0);

    GameObject* o = world.CreateObject("Sprite");
    o->SetPosition({0.5f, 0, 40}); // far away in depth: 2-D ignores z
    o->AddComponent<Rigidbody2D>();
    world.Step(STEP);
    EXPECT_EQ(listener->enters2D, 1);
    EXPECT_EQ(listener->enters, 0);
}

TEST_F(PhysicsTest, DestroyedBodiesAndTriggersLeaveNoDanglingEntries) {
    Rigidbody* body = MakeBody();
    GameObject* zone = world.CreateObject("Zone");
    zone->AddComponent<SphereTrigger>();
    world.Step(STEP);
    // The component goes at once while the zone waits for the end of the next frame, so that frame
    // steps with one of the two already gone.
    world.DestroyComponent(body);
    world.Destroy(zone);
    world.Step(STEP); // the zone goes at the end of this frame
    world.Step(STEP);
    world.Step(STEP);
    Rigidbody* again = MakeBody("Again");
    again->SetAngularVelocity({0, 1, 0});
    world.Step(STEP);
    // Drag has acted on the new body, which shows that it is being stepped after the removals.
    EXPECT_LT(again->AngularVelocity().y, 1);
    EXPECT_EQ(world.Service<PhysicsWorld>().StepCount(), 5);
}

TEST_F(PhysicsTest, BodiesLoadFromDataFiles) {
    world.Assets().AddSceneDocument("Spin", Json::parse(R"({"objects": [
        {"id": 1, "name": "Rotator", "components": [{"type": "Rigidbody", "fields": {
            "m_mass": 2, "m_angularDrag": 0.5, "m_maxAngularVelocity": 3, "m_inertiaTensor": [1, 1, 1],
            "m_freezePosition": true}}]},
        {"id": 2, "name": "Zone", "components": [{"type": "BoxTrigger2D", "fields": {"m_size": [3, 3]}}]}
    ]})"));
    world.LoadSceneNow("Spin");
    auto* b = world.FindObject("Rotator")->GetComponent<Rigidbody>();
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->m_mass, 2);
    EXPECT_FLOAT_EQ(b->m_maxAngularVelocity, 3);
    // The file's tensor wins over the one derived from mass, which for a unit cube of mass 2 would
    // be 1/3 on each axis.
    EXPECT_EQ(b->InertiaTensor(), (Vec3{1, 1, 1}));
    b->AddTorque({0, 100, 0});
    world.Step(STEP);
    EXPECT_NEAR(b->AngularVelocity().y, 2 / (1 + 0.02f * 0.5f), 1e-5); // 100 · 0.02 = 2, under the cap 3
}
