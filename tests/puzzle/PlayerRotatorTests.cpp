// The rotation puzzle: the alignment window, clamps and locks, the snap and its speed gate, the drag
// through the input layer, the idle spin and the spin to the start orientation, stage changes and the
// goal effect.
#include "tests/support/PuzzleFixture.h"

#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Quat.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/render/ParticleSystem.h"
#include "puzzle/Cube.h"
#include "puzzle/Navigator.h"
#include "puzzle/PlayerRotator.h"
#include "tests/support/CaseName.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace PuzzleTest {

using namespace TestSupport;
namespace {

using Engine::Quat;
using Engine::Vec3;

// The fixture puts a rigid body and the controller on one root, and the tests drive them with
// frames, hub events and simulated input. The controller spins idly until the game starts, eases
// to the start angle and then sets m_ready, after which drags, clamps and the snap check run. A
// snap sets m_aligned and announces CameraAligned when its ease ends; the end of routing opens the
// next stage, and level completion brings the spin back. Many tests set m_ready and m_aligned
// directly to enter a state. Euler angles read back as 0 to 360, so checks wrap them to signed
// values or compare orientations.
class RotatorTest : public PuzzleFixture {
protected:
    // One physics step per frame.
    static constexpr double DRAG_FRAME = 0.02;

    // A level root carrying the rigid body and the controller, with one stage at `target`.
    PlayerRotator* MakeRotator(Vec3 target = {0, 0, 0}) {
        m_root = World().CreateObject("Level");
        m_body = m_root->AddComponent<Engine::Rigidbody>();
        PlayerRotator* r = m_root->AddComponent<PlayerRotator>();
        r->m_rotatingParentRB = m_body;
        r->m_alignedEulers = {target};
        // Wide limits, with yaw free over the whole circle, so that clamping stays out of the way
        // unless a test narrows them.
        r->m_cameraNegativeXClamp = -45;
        r->m_cameraXClamp = 90;
        r->m_cameraYClamp = 180;
        return r;
    }
    // Runs the first frame and the spin to the start orientation, up to the first Playing frame.
    void PlayFrom(PlayerRotator* r, Vec3 startAngle) {
        // The start angle has to be in place before the game-started event, which begins the ease
        // towards it.
        r->m_startAngle = startAngle;
        Step();
        GameplayEvents::SendGameStartedEvent();
        // The ease takes 0.5 s, so 60 frames are ample. The bound turns a controller that does not
        // get ready into a failure and not an endless loop.
        for (int i = 0; i < 60 && !r->m_ready; ++i)
            Step();
        // A fatal failure leaves only this helper: the calling test carries on after it.
        ASSERT_TRUE(r->m_ready);
    }
    // Compares orientations and not angle triples, since -10 and 350 degrees are the same turn.
    static bool SameOrientation(const Quat& a, const Vec3& euler, float eps = 1e-4f) {
        return Engine::ApproxEqual(a, Quat::Euler(euler), eps);
    }

    // Both pointers refer to the latest MakeRotator call. The world owns the objects, so the
    // pointers are stale once a test has destroyed the root.
    Engine::GameObject* m_root = nullptr;
    Engine::Rigidbody* m_body = nullptr;
};

// ---- The alignment window ----

struct WindowCase {
    const char* name;
    float range;
    Vec3 target;
    // Angles as the engine reports them, so a small negative turn appears as a value just under
    // 360.
    Vec3 read;
    bool aligned;
};

class AlignmentWindowTest : public RotatorTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(AlignmentWindowTest, IsWithinRange) {
    const WindowCase& c = GetParam();
    PlayerRotator* r = MakeRotator(c.target);
    // Nothing is stepped: the range test depends only on the tolerance, the stage's target and the
    // angles passed in.
    r->m_acceptableRange = c.range;
    EXPECT_EQ(r->IsWithinRange(c.read), c.aligned) << c.name;
}

// The comparison is strict, so a difference of exactly 1 fails with a tolerance of 1. Readings
// above 180 have 360 subtracted: 359.5 becomes -0.5 and 181 becomes -179. 180 itself is kept, so
// against a target of -180 the difference is 360 and the row fails, although the two are the same
// orientation.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlignmentWindowTest,
    ::testing::Values(WindowCase{"x exactly the tolerance above fails", 1, {10, 20, 0}, {11, 20, 0}, false},
                      WindowCase{"x 0.999 of it above passes", 1, {10, 20, 0}, {10.999f, 20, 0}, true},
                      WindowCase{"x exactly the tolerance below fails", 1, {10, 20, 0}, {9, 20, 0}, false},
                      WindowCase{"x 0.999 of it below passes", 1, {10, 20, 0}, {9.001f, 20, 0}, true},
                      WindowCase{"y exactly the tolerance fails", 1, {10, 20, 0}, {10, 21, 0}, false},
                      WindowCase{"y 0.999 of it passes", 1, {10, 20, 0}, {10, 20.999f, 0}, true},
                      WindowCase{"a wider window", 3, {10, 20, 0}, {12.997f, 17.003f, 0}, true},
                      WindowCase{"359.5 is -0.5 against 0 on x", 1, {0, 0, 0}, {359.5f, 0, 0}, true},
                      WindowCase{"359.5 is -0.5 against 0 on y", 1, {0, 0, 0}, {0, 359.5f, 0}, true},
                      WindowCase{"359 is exactly -1 against 0", 1, {0, 0, 0}, {359, 0, 0}, false},
                      WindowCase{"180 stays 180 against 180", 1, {0, 180, 0}, {0, 180, 0}, true},
                      WindowCase{"180 passes against 179.5", 1, {0, 179.5f, 0}, {0, 180, 0}, true},
                      WindowCase{"180 is not -180", 1, {0, -180, 0}, {0, 180, 0}, false},
                      WindowCase{"180 fails against 0", 1, {0, 0, 0}, {0, 180, 0}, false},
                      WindowCase{"181 becomes -179", 1, {0, -179, 0}, {0, 181, 0}, true},
                      WindowCase{"z is never compared", 1, {0, 0, 0}, {0, 0, 90}, true}),
    TestSupport::CaseNamed());

TEST_F(RotatorTest, TheTestRecordsEachAxisAndNeedsBoth) {
    PlayerRotator* r = MakeRotator({10, 20, 0});
    EXPECT_FALSE(r->IsWithinRange({10, 40, 0}));
    // Key 0 is x and key 1 is y.
    EXPECT_EQ(r->m_angleAlignedStates, (std::map<int, bool>{{0, true}, {1, false}}));
    EXPECT_FALSE(r->IsWithinRange({40, 20, 0}));
    // y is recorded as true although x has already failed, so both axes are evaluated on each call
    // and the second is not skipped.
    EXPECT_EQ(r->m_angleAlignedStates, (std::map<int, bool>{{0, false}, {1, true}}));
    EXPECT_TRUE(r->IsWithinRange({10, 20, 0}));
    // 350.5 wraps to -9.5, half a degree from the target. 351 wraps to -9, a full degree away,
    // which the default tolerance refuses.
    EXPECT_TRUE(r->IsFloatWithinRange(350.5f, -10));
    EXPECT_FALSE(r->IsFloatWithinRange(351.0f, -10));
}

TEST_F(RotatorTest, PlayingWithoutTheRigidBodyIsAClearError) {
    PlayerRotator* r = MakeRotator();
    r->m_rotatingParentRB = nullptr;
    // Marks the controller as playing, the state in which it needs the body. OnUpdate is called
    // directly so that the exception reaches the test.
    r->m_ready = true;
    EXPECT_THROW(r->OnUpdate(), std::logic_error);
}

TEST_F(RotatorTest, AStageWithoutATargetIsAClearError) {
    PlayerRotator* r = MakeRotator();
    // There is one target, at index 0, so stage 1 is one past the end.
    r->m_currentStageNum = 1;
    EXPECT_THROW(r->IsWithinRange({0, 0, 0}), std::out_of_range);
}

// ---- Clamps and locks (every playing frame, with or without a drag) ----

struct ClampCase {
    const char* name;
    bool lockX, lockY;
    Vec3 set;
    Vec3 expected; // signed
};

class ClampTest : public RotatorTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(ClampTest, OnePlayingFrame) {
    const ClampCase& c = GetParam();
    PlayerRotator* r = MakeRotator({0, 0, 0});
    r->m_minSpeedBeforeSnap = 0; // never snaps
    r->m_cameraNegativeXClamp = -10;
    r->m_cameraXClamp = 20;
    r->m_cameraYClamp = 45;
    r->m_lockXCompletely = c.lockX;
    r->m_lockYCompletely = c.lockY;
    r->m_ready = true;
    // The first frame resets the orientation, so the angles under test are set only after it.
    Step();
    m_root->SetEulerAngles(c.set);
    Step();
    EXPECT_TRUE(SameOrientation(m_root->Rotation(), c.expected)) << c.name << ": " << m_root->EulerAngles();
}

// The limits are -10 to 20 for x and -45 to 45 for y. A reading of 340 is -20 and stops at -10;
// 260 is -100 and stops at -45. A locked axis goes to its positive clamp wherever it was, so a
// locked y at -10 jumps to 45.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClampTest,
    ::testing::Values(ClampCase{"inside is kept", false, false, {15, 30, 0}, {15, 30, 0}},
                      ClampCase{"x above the clamp", false, false, {30, 0, 0}, {20, 0, 0}},
                      ClampCase{"x below the negative clamp", false, false, {340, 0, 0}, {-10, 0, 0}},
                      ClampCase{"y above", false, false, {0, 100, 0}, {0, 45, 0}},
                      ClampCase{"y below", false, false, {0, 260, 0}, {0, -45, 0}},
                      ClampCase{"z is forced to 0", false, false, {10, 20, 30}, {10, 20, 0}},
                      ClampCase{
                          "locked x is pinned to the x clamp, not 0", true, false, {5, 10, 0}, {20, 10, 0}},
                      ClampCase{"locked y is pinned to the y clamp", false, true, {5, -10, 0}, {5, 45, 0}},
                      ClampCase{"both locked", true, true, {0, 0, 0}, {20, 45, 0}}),
    TestSupport::CaseNamed());

TEST_F(RotatorTest, NothingIsClampedBeforePlayOrWhileAligned) {
    PlayerRotator* r = MakeRotator();
    // Both limits lie below the 30 degrees set later, so a clamp that ran would visibly pull the
    // pitch back to 10.
    r->m_cameraYClamp = 10;
    r->m_cameraXClamp = 10;
    Step(); // idle spin, not ready
    m_root->SetEulerAngles({30, 0, 0});
    Step();
    // The idle spin changes only the yaw, so the pitch can be checked while it runs.
    EXPECT_NEAR(PlayerRotator::Wrap(m_root->EulerAngles().x), 30, 1e-3);
    r->m_ready = true;
    // Being ready is not enough: an aligned stage must be left alone, or the clamps would pull
    // against the snap's ease.
    r->m_aligned = true;
    m_root->SetEulerAngles({30, 0, 0});
    Step();
    EXPECT_NEAR(PlayerRotator::Wrap(m_root->EulerAngles().x), 30, 1e-3);
}

// ---- The snap ----

TEST_F(RotatorTest, TheSnapWaitsForTheSpinToDropBelowTheGate) {
    PlayerRotator* r = MakeRotator({0, 0, 0});
    r->m_minSpeedBeforeSnap = 0.5f;
    m_body->m_isKinematic = true; // the orientation stays where the test puts it
    EventCounter aligned(GameplayEvents::CameraAligned);
    Step();
    r->m_ready = true;
    // Half a degree off, well inside the window, so only the speed can hold the snap back.
    m_root->SetEulerAngles({0, 0.5f, 0});
    // The gate is strict: a speed of 0.5 is not below 0.5.
    m_body->SetAngularVelocity({0, 0.5f, 0}); // exactly the gate: too fast
    Steps(5);
    EXPECT_FALSE(r->m_aligned);
    // The square root of 0.09 + 0.1521 is 0.492. The length of the whole vector counts, not the
    // largest axis.
    m_body->SetAngularVelocity({0.3f, 0.39f, 0}); // magnitude 0.492
    Step();
    EXPECT_TRUE(r->m_aligned);
    // The snap stops the body at once, so that leftover spin does not disturb the ease.
    EXPECT_EQ(m_body->AngularVelocity(), Vec3::Zero());
    EXPECT_EQ(m_body->Velocity(), Vec3::Zero());
    // Long enough for the 0.3 s ease to end, and then some, so a repeated announcement would be
    // counted.
    Steps(30);
    EXPECT_EQ(aligned.Count(), 1);
}

TEST_F(RotatorTest, AStillBodyInsideTheWindowNeverSnapsWithAZeroGate) {
    PlayerRotator* r = MakeRotator({0, 0, 0});
    // No speed is below zero, so a gate of 0 switches the snap off even for a body at rest. The
    // clamp tests rely on this.
    r->m_minSpeedBeforeSnap = 0;
    r->m_ready = true;
    Steps(20);
    EXPECT_FALSE(r->m_aligned);
}

TEST_F(RotatorTest, ACoastingBodyIsClampedAndSnapsOnceItHasSlowed) {
    PlayerRotator* r = MakeRotator({0, 0, 0});
    r->m_acceptableRange = 5;
    r->m_minSpeedBeforeSnap = 0.5f;
    m_body->m_angularDrag = 20;
    Step();
    r->m_ready = true;
    // -4 is inside the window of 5 from the first frame on, which leaves the speed as the only
    // obstacle.
    m_root->SetEulerAngles({0, -4, 0});
    m_body->SetAngularVelocity({0, 1.0f, 0});
    Step();
    EXPECT_FALSE(r->m_aligned) << "inside the window but still turning";
    int frames = 1;
    // The frame limit keeps a body that does not slow down from hanging the test.
    while (!r->m_aligned && frames < 60) {
        Step();
        ++frames;
    }
    EXPECT_TRUE(r->m_aligned);
    EXPECT_GT(frames, 1);
    EXPECT_LT(std::fabs(PlayerRotator::Wrap(m_root->EulerAngles().y)), 5.0f);
}

TEST_F(RotatorTest, TheSnapEasesOntoTheTargetIn0_3sAndThenAnnouncesCameraAligned) {
    constexpr double dt = 1.0 / 64; // exact steps: 0.3 s is reached after 20 of them
    const Vec3 target{10, -20, 0};
    PlayerRotator* r = MakeRotator(target);
    r->m_acceptableRange = 2;
    r->m_minSpeedBeforeSnap = 0.1f;
    // Placed under the root and hidden before the first frame, which is when the controller looks
    // for its stage effect.
    Engine::GameObject* effect = World().CreateObject("StageEffect", m_root);
    effect->AddComponent<Engine::ParticleSystem>();
    effect->SetActive(false);
    EventCounter aligned(GameplayEvents::CameraAligned);

    r->m_ready = true;
    m_root->SetEulerAngles({11, 339, 0}); // signed (11, -21)
    Step(dt);                             // start: orientation reset to 0, idle spin ends at once
    EXPECT_EQ(r->m_stageParticleSystem.Get(), effect);
    // Set again because the first frame has reset the orientation.
    m_root->SetEulerAngles({11, 339, 0});
    Step(dt); // the snap starts: first step inside this frame
    ASSERT_TRUE(r->m_aligned);
    const Vec3 start{11, -21, 0};
    // The first step covers (1/64) / 0.3, about 0.052 of the way, so the pitch goes from 11 to
    // about 10.948.
    EXPECT_TRUE(SameOrientation(m_root->Rotation(), Vec3::Lerp(start, target, (1.0f / 64) / 0.3f), 1e-3f));
    // These 19 frames and the one above make 20 steps, or 0.3125 s, the first count past 0.3 s.
    // The announcement must still wait for the frame after them.
    for (int i = 1; i < 20; ++i) {
        Step(dt);
        ASSERT_EQ(aligned.Count(), 0) << "frame " << i;
        EXPECT_FALSE(effect->ActiveSelf());
    }
    Step(dt);
    EXPECT_EQ(aligned.Count(), 1);
    EXPECT_TRUE(effect->ActiveSelf());
    EXPECT_TRUE(SameOrientation(m_root->Rotation(), target));
    EXPECT_TRUE(r->m_aligned) << "stays aligned until the walk ends";
    // Extra frames check that the event is not sent again and that the content does not drift off
    // the target.
    Steps(10, dt);
    EXPECT_EQ(aligned.Count(), 1);
    EXPECT_TRUE(SameOrientation(m_root->Rotation(), target));
}

// ---- The drag ----

// The screen is 540 x 960: a pixel of drag turns the view by 240 / 540 degrees.
constexpr float PER_PIXEL = 240.0f / 540.0f;

TEST_F(RotatorTest, TheContentFollowsAHorizontalTouchDragAndStopsWhereASlowDragIsLetGo) {
    // The target lies far from the path of the drag, so no snap can take over. The other drag
    // tests do the same.
    PlayerRotator* r = MakeRotator({50, 50, 0});
    PlayFrom(r, {0, 0, 0});
    Engine::InputState& in = Engine::Input::State();
    in.BeginTouch(0, {100, 480});
    // One frame with the finger down and still, so that the drag is measured from a settled
    // position.
    Step(DRAG_FRAME);
    for (int i = 1; i <= 6; ++i) {
        in.MoveTouch(0, {100.0f + 10.0f * static_cast<float>(i), 480});
        Step(DRAG_FRAME);
    }
    // Held still a moment: the content has caught up with the finger (the near side moves right,
    // which is a negative yaw).
    Steps(10, DRAG_FRAME);
    const float yaw = PlayerRotator::Wrap(m_root->EulerAngles().y);
    // 60 px x 240 / 540 is about 26.7 degrees, negative because the yaw falls as the finger moves
    // right.
    EXPECT_NEAR(yaw, -60 * PER_PIXEL, 0.5f);
    EXPECT_NEAR(PlayerRotator::Wrap(m_root->EulerAngles().x), 0, 1e-3f);
    in.EndTouch(0);
    // 1.2 s without a finger, in which any leftover spin would add up to a visible turn.
    Steps(60, DRAG_FRAME);
    EXPECT_NEAR(PlayerRotator::Wrap(m_root->EulerAngles().y), yaw, 0.5f) << "no coast after a pause";
}

TEST_F(RotatorTest, AFlickCoastsOnAndASlowDragHardlyAtAll) {
    // Released while the finger still moves: at 25 px a frame (a flick) and at 1 px a frame (slow).
    auto coastAfter = [&](float pixelsPerFrame) {
        // Each run gets a fresh level, so the second does not inherit the first one's spin or
        // angle.
        PlayerRotator* r = MakeRotator({50, 50, 0});
        m_body->m_angularDrag = 2.5f; // as the shipped levels have it
        PlayFrom(r, {0, 0, 0});
        Engine::InputState& in = Engine::Input::State();
        in.BeginTouch(0, {100, 480});
        Step(DRAG_FRAME);
        // The finger moves in each frame right up to the release, so the content still has its
        // drag speed when let go.
        for (int i = 1; i <= 10; ++i) {
            in.MoveTouch(0, {100.0f + pixelsPerFrame * static_cast<float>(i), 480});
            Step(DRAG_FRAME);
        }
        in.EndTouch(0);
        const float released = PlayerRotator::Wrap(m_root->EulerAngles().y);
        Steps(300, DRAG_FRAME);
        // Takes the shortest difference, so a coast that crosses the 0 / 360 seam is not read as
        // almost a full turn.
        const float coast = std::fabs(Engine::DeltaAngle(released, m_root->EulerAngles().y));
        // Removes this level before the next run, so that only one controller reacts to the events
        // and the touch.
        World().Destroy(m_root);
        Step(DRAG_FRAME);
        return coast;
    };
    EXPECT_GT(coastAfter(25), 30.0f);
    EXPECT_LT(coastAfter(1), 2.0f);
}

TEST_F(RotatorTest, AVerticalDragPitchesAndOnlyTheFirstTouchCounts) {
    PlayerRotator* r = MakeRotator({50, 50, 0});
    PlayFrom(r, {0, 0, 0});
    Engine::InputState& in = Engine::Input::State();
    in.BeginTouch(0, {270, 300});
    in.BeginTouch(1, {400, 300});
    Step(DRAG_FRAME);
    in.MoveTouch(0, {270, 354}); // up by 54 px: the near side lifts
    // This finger moves 300 px to the left, which would show plainly in the yaw if it counted.
    in.MoveTouch(1, {100, 100}); // the second finger does not count
    Steps(20, DRAG_FRAME);
    // 54 px is 24 degrees of pitch, positive for an upward drag.
    EXPECT_NEAR(PlayerRotator::Wrap(m_root->EulerAngles().x), 54 * PER_PIXEL, 0.5f);
    EXPECT_NEAR(PlayerRotator::Wrap(m_root->EulerAngles().y), 0, 0.1f);
}

TEST_F(RotatorTest, TheMouseDragsByItsMovementInPixels) {
    PlayerRotator* r = MakeRotator({50, 50, 0});
    PlayFrom(r, {0, 0, 0});
    Engine::InputState& in = Engine::Input::State();
    // The pointer is placed before the button goes down, so that getting there does not count as a
    // drag.
    in.SetPointer({100, 100});
    in.SetButton(true);
    Step(DRAG_FRAME);
    in.SetPointer({200, 100});
    Steps(20, DRAG_FRAME);
    // 100 px, as a finger's 100 px: the mouse axes' sensitivity does not scale the turn.
    const float yaw = PlayerRotator::Wrap(m_root->EulerAngles().y);
    // 100 px is about 44.4 degrees.
    EXPECT_NEAR(yaw, -100 * PER_PIXEL, 0.5f);
    in.SetButton(false);
    Steps(2, DRAG_FRAME);
    // The same 100 px again with the button up: the movement alone must not turn the content.
    in.SetPointer({300, 100});
    Steps(20, DRAG_FRAME);
    EXPECT_NEAR(PlayerRotator::Wrap(m_root->EulerAngles().y), yaw, 0.5f) << "no turn without the button";
}

TEST_F(RotatorTest, AClampStopsTheSpinThatPushesAgainstIt) {
    PlayerRotator* r = MakeRotator({50, 50, 0});
    r->m_cameraYClamp = 30;
    PlayFrom(r, {0, 25, 0});
    // Without drag the body would keep its speed, so only the clamp can bring it to rest.
    m_body->m_angularDrag = 0;
    m_body->SetAngularVelocity({0, 2.0f, 0}); // towards the clamp at +30
    // 2 rad/s is about 2.3 degrees a frame, so the 5 degrees to the clamp are used up in the third
    // frame. The rest show whether the spin is held there.
    Steps(20, DRAG_FRAME);
    EXPECT_NEAR(PlayerRotator::Wrap(m_root->EulerAngles().y), 30, 1e-3f);
    EXPECT_LT(m_body->AngularVelocity().Magnitude(), 1e-4f) << "stopped by the clamp, not pressing on";
}

// ---- Idle spin, spin to start, stages ----

TEST_F(RotatorTest, TheIdleSpinTurns15DegreesPerSecondUntilTheGameStarts) {
    PlayerRotator* r = MakeRotator();
    Step();
    // Lets the spin get going before the measurement, so that the start-up frame does not count.
    Steps(10);
    const float before = m_root->EulerAngles().y;
    Steps(60);
    // 60 default frames are one second. The yaw is still far from 360, so a plain difference is
    // enough.
    EXPECT_NEAR(m_root->EulerAngles().y - before, 15.0f, 1e-2f);
    EXPECT_FALSE(r->m_ready);
    EXPECT_EQ(r->m_rotTorque, PlayerRotator::ROT_TORQUE);
    EXPECT_EQ(r->m_angleAlignedStates, (std::map<int, bool>{{0, false}, {1, false}}));
}

// The content turns about the centre of its cubes, however far from them its object was placed: the
// idle spin, a spin of the body in play and the spin after the goal keep the cluster in place, and after
// the goal the character turns with it where it stands.
TEST_F(RotatorTest, EveryTurnKeepsTheClusterInPlaceAndTheCharacterRidesItAfterTheGoal) {
    PlayerRotator* r = MakeRotator();
    std::vector<Engine::GameObject*> cubes;
    // The mean of the three places is (11, 1/3, 1), far from the root at the origin, so a turn
    // about the root itself would swing the cluster widely.
    for (Vec3 at : {Vec3{10, 0, 0}, Vec3{12, 1, 0}, Vec3{11, 0, 3}}) {
        Engine::GameObject* cube = World().CreateObject("Cube", m_root);
        cube->SetLocalPosition(at);
        cube->AddComponent<Cube>()->SetEnabled(false); // a bare marker: no models to show
        cubes.push_back(cube);
    }
    // Recomputed from the world positions at each call, so it shows any drift of the cluster.
    auto centre = [&] {
        Vec3 sum;
        for (Engine::GameObject* c : cubes)
            sum += c->Position();
        return sum * (1.0f / 3);
    };
    const Vec3 home = centre();
    // Moves the root to the centre and shifts the children back by as much, so their world
    // positions stay put.
    r->CentrePivot();
    EXPECT_LT(Vec3::Distance(m_root->Position(), home), 1e-4f);
    EXPECT_LT(Vec3::Distance(cubes[0]->Position(), Vec3{10, 0, 0}), 1e-4f)
        << "nothing moves when the pivot does";
    Step();
    Steps(120);
    EXPECT_GT(m_root->EulerAngles().y, 20.0f);
    EXPECT_LT(Vec3::Distance(centre(), home), 1e-3f) << "the idle spin";

    PlayFrom(r, {0, 0, 0});
    // The start angle equals the target the level was made with. Moving the target before the next
    // frame keeps the content from snapping where it stands.
    r->m_alignedEulers = {{0, 120, 0}};
    m_body->SetAngularVelocity(Vec3::Up() * 2.0f);
    Steps(20);
    EXPECT_GT(PlayerRotator::Wrap(m_root->EulerAngles().y), 20.0f);
    EXPECT_LT(Vec3::Distance(centre(), home), 1e-3f) << "a spin in play";

    Engine::GameObject* character = World().CreateObject("Character");
    character->AddComponent<Navigator>();
    // One unit above a cube that is 2 units from the vertical axis through the centre, so the
    // character has a real circle to travel.
    character->SetPosition(cubes[2]->Position() + Vec3{0, 1, 0});
    const float gap = Vec3::Distance(character->Position(), cubes[2]->Position());
    const Vec3 stood = character->Position();
    r->m_aligned = true;
    Engine::LogCapture log; // the bare character has no animator to cheer with
    GameplayEvents::SendLevelCompleteEvent();
    Steps(120);
    EXPECT_LT(Vec3::Distance(centre(), home), 1e-3f) << "the spin after the goal";
    // 120 frames turn the cluster by 30 degrees. At a radius of 2 that is a chord of 4 x sin(15
    // degrees), about 1.035, only just above the limit.
    EXPECT_GT(Vec3::Distance(character->Position(), stood), 1.0f) << "the character turned with the cluster";
    // An unchanged distance to its cube shows that the character turned rigidly with the cluster
    // and not by a different amount.
    EXPECT_NEAR(Vec3::Distance(character->Position(), cubes[2]->Position()), gap, 1e-3f);
}

TEST_F(RotatorTest, GameStartedEasesOntoTheStartAngleIn0_5sIgnoringInputMeanwhile) {
    PlayerRotator* r = MakeRotator({50, 50, 0});
    r->m_startAngle = {-20, 30, 0};
    // A stage left over from earlier play, so that the reset to 0 can be seen.
    r->m_currentStageNum = 3;
    constexpr double dt = 1.0 / 64; // 0.5 s is exactly 32 steps
    Steps(30, dt);                  // idle spin
    GameplayEvents::SendGameStartedEvent();
    // Checked before any frame runs: the event handler itself resets the stage.
    EXPECT_EQ(r->m_currentStageNum, 0);
    Engine::InputState& in = Engine::Input::State();
    in.BeginTouch(0, {100, 100});
    int frames = 0;
    // The finger moves 50 px in each frame, a strong drag that would set the body spinning if
    // input were read too early.
    for (float x = 100; !r->m_ready && frames < 60; x += 50) {
        in.MoveTouch(0, {x, 100});
        Step(dt);
        ++frames;
        EXPECT_EQ(m_body->AngularVelocity(), Vec3::Zero()) << "no input while spinning to start";
    }
    EXPECT_TRUE(r->m_ready);
    EXPECT_FALSE(r->m_aligned);
    EXPECT_EQ(frames, 32); // the first of the 32 steps ran inside the event, the last sets m_ready
    EXPECT_TRUE(SameOrientation(m_root->Rotation(), {-20, 30, 0}));
}

TEST_F(RotatorTest, RoutingFinishedOpensTheNextStageUntilTheLast) {
    PlayerRotator* r = MakeRotator();
    r->m_alignedEulers = {{0, 0, 0}, {0, 90, 0}};
    Step();
    r->m_ready = true;
    r->m_aligned = true;
    // Both axes still hold the finished stage's result, which must not carry over to the next one.
    r->m_angleAlignedStates = {{0, true}, {1, true}};
    GameplayEvents::SendRoutingFinishedEvent();
    EXPECT_EQ(r->m_currentStageNum, 1);
    EXPECT_TRUE(r->m_ready);
    EXPECT_FALSE(r->m_aligned);
    EXPECT_EQ(r->m_angleAlignedStates, (std::map<int, bool>{{0, false}, {1, false}}));
    // Aligned by hand, as after a second snap, with stage 1 now the last.
    r->m_aligned = true;
    GameplayEvents::SendRoutingFinishedEvent();
    EXPECT_EQ(r->m_currentStageNum, 1) << "the last stage stays";
    EXPECT_TRUE(r->m_aligned) << "input stays off until the level completes";
}

// The readers' view: input is taken only while playing a stage that has a target; stage targets and
// beginnings come from the stage list, and a stage outside it is refused by name.
TEST_F(RotatorTest, TheViewTakesInputOnlyWhilePlayingAStageWithATarget) {
    PlayerRotator* r = MakeRotator();
    r->m_alignedEulers = {{0, 0, 0}, {0, 90, 0}};
    r->m_startAngle = {10, -90, 0};
    EXPECT_EQ(r->StageCount(), 2);
    EXPECT_FALSE(r->TakingInput()) << "idle spin";
    PlayFrom(r, r->m_startAngle);
    EXPECT_TRUE(r->TakingInput());
    EXPECT_EQ(r->CurrentTarget(), (Vec3{0, 0, 0}));
    // A stage begins where the one before it ended: stage 0 at the start angle and stage 1 at the
    // target of stage 0.
    EXPECT_EQ(r->StageBeginning(0), (Vec3{10, -90, 0}));
    EXPECT_EQ(r->StageBeginning(1), (Vec3{0, 0, 0}));
    EXPECT_EQ(r->StageTarget(1), (Vec3{0, 90, 0}));
    r->m_aligned = true;
    EXPECT_FALSE(r->TakingInput()) << "snapping or walking";
    r->m_aligned = false;
    // One past the last stage. Asking for input just answers no, while asking for the target
    // throws.
    r->m_currentStageNum = 2;
    EXPECT_FALSE(r->TakingInput()) << "a stage without a target";
    EXPECT_FALSE(r->HasStage(2));
    EXPECT_FALSE(r->HasStage(-1));
    EXPECT_THROW(r->CurrentTarget(), std::out_of_range);
    EXPECT_THROW(r->StageBeginning(-1), std::out_of_range);
    // Back to a valid stage, so that being disabled is the only reason left to refuse input.
    r->m_currentStageNum = 1;
    r->SetEnabled(false);
    EXPECT_FALSE(r->TakingInput()) << "disabled";
}

TEST_F(RotatorTest, LevelCompleteShowsTheGoalEffectAndSpinsAgain) {
    PlayerRotator* r = MakeRotator();
    Engine::GameObject* goal = World().CreateObject("Goal");
    goal->AddComponent<Engine::ParticleSystem>();
    goal->SetActive(false);
    r->m_finishedParticleSystem = goal;
    Step();
    r->m_ready = true;
    r->m_aligned = true;
    Step();
    // Starts the yaw at zero, so the angle reached later is the turn itself.
    m_root->SetEulerAngles({0, 0, 0});
    GameplayEvents::SendLevelCompleteEvent();
    EXPECT_FALSE(r->m_ready);
    EXPECT_TRUE(goal->ActiveSelf());
    Steps(60);
    // One second of spin. The tolerance of half a degree allows for two frames at 0.25 degrees
    // each.
    EXPECT_NEAR(m_root->EulerAngles().y, 15.0f, 0.5f);
}

TEST_F(RotatorTest, LevelCompleteWithoutAGoalEffectLogsAndSpinsAnyway) {
    PlayerRotator* r = MakeRotator();
    Step();
    r->m_ready = true;
    Step();
    m_root->SetEulerAngles({0, 0, 0});
    // The capture has to exist before the event, since the message is logged inside the call.
    Engine::LogCapture log;
    GameplayEvents::SendLevelCompleteEvent();
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "No goal particle system added, please add one :)"));
    // Half a second is 7.5 degrees, so the missing effect did not keep the spin from starting.
    Steps(30);
    EXPECT_GT(m_root->EulerAngles().y, 5.0f);
}

TEST_F(RotatorTest, TheGoalEffectIsTheLastSystemUnderAnActiveParentOtherThanTheStageEffect) {
    PlayerRotator* r = MakeRotator();
    // Its parent, the root, is active, so this would be a candidate too. It is left out only
    // because it is the stage effect.
    Engine::GameObject* stage = World().CreateObject("StageEffect", m_root);
    stage->AddComponent<Engine::ParticleSystem>();
    stage->SetActive(false);
    // Two valid candidates: both effects are hidden themselves but have an active parent. The
    // later one must win.
    Engine::GameObject* parentA = World().CreateObject("A");
    Engine::GameObject* goalA = World().CreateObject("GoalA", parentA);
    goalA->AddComponent<Engine::ParticleSystem>();
    goalA->SetActive(false);
    Engine::GameObject* parentB = World().CreateObject("B");
    Engine::GameObject* goalB = World().CreateObject("GoalB", parentB);
    goalB->AddComponent<Engine::ParticleSystem>();
    goalB->SetActive(false);
    // The next two systems come later still and must not win, one because its parent is inactive
    // and the other because it has no parent.
    Engine::GameObject* hidden = World().CreateObject("Hidden");
    World().CreateObject("UnderHidden", hidden)->AddComponent<Engine::ParticleSystem>();
    hidden->SetActive(false);
    World().CreateObject("NoParent")->AddComponent<Engine::ParticleSystem>();
    // The first frame picks the stage effect. This has to come before the game starts, because the
    // search for the goal effect leaves that one out.
    Step();
    ASSERT_EQ(r->m_stageParticleSystem.Get(), stage);
    GameplayEvents::SendGameStartedEvent();
    EXPECT_EQ(r->m_finishedParticleSystem.Get(), goalB);

    // No candidate at all: an authored goal effect is kept.
    parentA->SetActive(false);
    // With both parents hidden no candidate remains, and the search must not overwrite what was
    // set with nothing.
    parentB->SetActive(false);
    r->m_finishedParticleSystem = goalA;
    r->GetGoalParticleSystem();
    EXPECT_EQ(r->m_finishedParticleSystem.Get(), goalA);
}

TEST_F(RotatorTest, AuthoringCapturesTakeTheSignedOrientationWithoutRoll) {
    PlayerRotator* r = MakeRotator();
    // Removes the target MakeRotator put in, so the size below counts only the captured stages.
    r->m_alignedEulers.clear();
    m_root->SetEulerAngles({350, 200, 0});
    r->SetStartAngle();
    // 350 is stored as -10 and 200 as -160.
    EXPECT_TRUE(Engine::ApproxEqual(r->m_startAngle, Vec3{-10, -160, 0}, 1e-3f)) << r->m_startAngle;
    m_root->SetEulerAngles({30, 90, 0});
    r->AddNewStageVector();
    // The same orientation captured twice gives two stages: entries are appended without a check
    // for duplicates.
    r->AddNewStageVector();
    ASSERT_EQ(r->m_alignedEulers.size(), 2u);
    EXPECT_TRUE(Engine::ApproxEqual(r->m_alignedEulers[1], Vec3{30, 90, 0}, 1e-3f));
}

TEST_F(RotatorTest, ObjectAlignedAnnouncesAtOnceAndTheTutorialFlagIsReadable) {
    PlayerRotator* r = MakeRotator();
    r->m_tutorialLevel = true;
    EventCounter aligned(GameplayEvents::CameraAligned);
    // The method is called by its name as text, so renaming it means changing this string too.
    EXPECT_TRUE(Engine::InvokeMethod(*r, "ObjectAligned"));
    // No frame has run: the announcement is made inside the call, without the snap's ease.
    EXPECT_EQ(aligned.Count(), 1);
    EXPECT_TRUE(r->m_TutorialLevel());
}

TEST_F(RotatorTest, ADestroyedControllerNoLongerHearsTheHub) {
    MakeRotator();
    Step();
    // Compared with a count taken beforehand and not with zero, so other listeners on the hub do
    // not matter.
    const size_t before = GameplayEvents::GameStarted.Count();
    World().Destroy(m_root);
    Step();
    EXPECT_EQ(GameplayEvents::GameStarted.Count(), before - 1);
    // All three events that the controller reacts to are sent once more. A leftover subscription
    // would call into the destroyed object.
    GameplayEvents::SendGameStartedEvent();
    GameplayEvents::SendRoutingFinishedEvent();
    GameplayEvents::SendLevelCompleteEvent();
}

} // namespace
} // namespace PuzzleTest
