/*
 * Plays single PatternMovement steps and checks what they write to an object and when they report
 * their end. MakeStep builds a step on an object of its own, Play starts it with a callback that
 * stores the overrun, and world.Step advances it by a chosen frame time. Most frame times are
 * binary fractions such as 0.25 and 0.5, which add up without rounding, so positions can be
 * compared exactly. The later tests cover phase offset, loops, reversal, splines, and steps that
 * start themselves or are driven by a Pattern.
 */
#include "gameplay/motion/PatternMovement.h"

#include "engine/platform/Log.h"
#include "engine/scene/World.h"
#include "game/SystemTypes.h"
#include "gameplay/motion/Pattern.h"
#include "tests/support/Vectors.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Engine::Vec3;
using GVGameplay::DirectionVector;
using GVGameplay::PatternMovement;
using GVGameplay::TYPE;

using TestSupport::ExpectVec;

class PatternMovementTest : public ::testing::Test {
protected:
    void SetUp() override { Vantage::RegisterSystemTypes(); }

    // A position step from (0, 0, 0) to (end, 0, 0) along a linear curve.
    PatternMovement& MakeStep(TYPE type, float duration, float end = 1) {
        // A new object for each call, so that several steps in one test do not write over each
        // other.
        auto* go = world.CreateObject("Mover");
        auto* m = go->AddComponent<PatternMovement>();
        m->m_type = type;
        m->m_duration = duration;
        m->m_initial = {0, 0, 0};
        m->m_end = {end, 0, 0};
        return *m;
    }
    // Plays the step with a callback that records the overrun.
    void Play(PatternMovement& m, float timeOffset = 0, float speed = 1) {
        m.Play([this](float o) { overruns.push_back(o); }, timeOffset, speed);
    }

    Engine::World world;
    // One entry for each reported end. All steps of a test started through Play write here, so a
    // test that runs several has to clear it or count on.
    std::vector<float> overruns;
};

TEST_F(PatternMovementTest, PositionStepReachesItsEndInTheFramePassingTheDuration) {
    PatternMovement& m = MakeStep(TYPE::POSITION, 2, 4);
    Play(m);
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i) {
        world.Step(0.5);
        xs.push_back(m.Owner().LocalPosition().x);
    }
    // The fourth frame brings the timer to 2.0 s, exactly the duration: the end is written and the
    // callback made in that same frame, with no time left over.
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 3, 4}));
    ASSERT_EQ(overruns.size(), 1u);
    EXPECT_FLOAT_EQ(overruns[0], 0.0f);
    EXPECT_FALSE(m.IsActive());
    world.Step(0.5); // ended: nothing more is written or reported
    EXPECT_EQ(overruns.size(), 1u);
    EXPECT_FLOAT_EQ(m.Owner().LocalPosition().x, 4.0f);
}

TEST_F(PatternMovementTest, PhaseOffsetWrapsTheCycleRound) {
    PatternMovement& m = MakeStep(TYPE::POSITION, 2, 1);
    // The phase shifts where in the cycle the step begins, not how long it runs: it still ends
    // after 2 s of play, here at timer 2.5, so the overrun is 0.
    m.m_initialTime = 0.5f;
    Play(m);
    std::vector<float> ratios;
    for (int i = 0; i < 4; ++i) {
        world.Step(0.5);
        ratios.push_back(m.Owner().LocalPosition().x);
    }
    // Timer 1.0, 1.5, 2.0 and 2.5: the last frame wraps to 0.5 s into the cycle and ends it.
    EXPECT_EQ(ratios, (std::vector<float>{0.5f, 0.75f, 1.0f, 0.25f}));
    ASSERT_EQ(overruns.size(), 1u);
    EXPECT_FLOAT_EQ(overruns[0], 0.0f);
}

TEST_F(PatternMovementTest, LoopsWithPingPongAlternateDirections) {
    PatternMovement& m = MakeStep(TYPE::POSITION, 1, 1);
    // Counts the repeats after the first pass, so there are three passes of 1 s: there, back and
    // there again. The callback comes only at the end of the last, in the sixth frame.
    m.m_loops = 2;
    m.m_pingpong = true;
    Play(m);
    std::vector<float> xs;
    for (int i = 0; i < 6; ++i) {
        world.Step(0.5);
        xs.push_back(m.Owner().LocalPosition().x);
        EXPECT_EQ(overruns.size(), i == 5 ? 1u : 0u) << "frame " << i;
    }
    EXPECT_EQ(xs, (std::vector<float>{0.5f, 1, 0.5f, 0, 0.5f, 1}));
}

TEST_F(PatternMovementTest, NegativeLoopCountNeverEnds) {
    PatternMovement& m = MakeStep(TYPE::POSITION, 0.5f);
    m.m_loops = -1;
    Play(m);
    for (int i = 0; i < 200; ++i)
        world.Step(0.25);
    EXPECT_TRUE(m.IsActive());
    // 50 s of frames are 100 cycles of 0.5 s, and the count still stands at -1: an endless step
    // does not count down.
    EXPECT_EQ(m.CurrentLoops(), -1);
    EXPECT_TRUE(overruns.empty());
}

TEST_F(PatternMovementTest, SpeedMultiplierAndOverrunCarry) {
    struct Case {
        const char* name;
        float duration, speed, frame;
        int loops, frames;
        float overrun; // reported (no loops) or carried into the next cycle (loops)
    };
    for (const Case& c : {Case{"speed 2 halves the time", 2, 2, 0.25f, 0, 4, 0},
                          Case{"overrun reported", 0.27f, 1, 0.1f, 0, 3, 0.03f},
                          Case{"overrun carried into the next cycle", 0.27f, 1, 0.1f, 1, 3, 0.03f}}) {
        // The cases share one world and one list. The looping case is last, because its step is
        // still running when its checks are done.
        overruns.clear();
        PatternMovement& m = MakeStep(TYPE::DELAY, c.duration);
        m.m_loops = c.loops;
        Play(m, 0, c.speed);
        for (int i = 0; i < c.frames - 1; ++i)
            world.Step(c.frame);
        EXPECT_TRUE(overruns.empty()) << c.name;
        // The frame that passes the duration. For the 0.27 s steps three frames make 0.3 s, which
        // leaves 0.03 s: the step without loops reports it, the looping one starts its next cycle
        // with it and makes no callback.
        world.Step(c.frame);
        if (c.loops == 0) {
            ASSERT_EQ(overruns.size(), 1u) << c.name;
            EXPECT_NEAR(overruns[0], c.overrun, 1e-5f) << c.name;
        } else {
            EXPECT_TRUE(m.IsActive()) << c.name;
            EXPECT_NEAR(m.Timer(), c.overrun, 1e-5f) << c.name;
        }
    }
}

TEST_F(PatternMovementTest, ZeroDurationEndsInTheFirstFrameWithoutWriting) {
    PatternMovement& m = MakeStep(TYPE::POSITION, 0, 5);
    // Differs from where the object stands, so that a write of either the initial or the end value
    // would show in the check for (0, 0, 0).
    m.m_initial = {5, 5, 5};
    Play(m);
    world.Step(0.1);
    ASSERT_EQ(overruns.size(), 1u);
    EXPECT_FLOAT_EQ(overruns[0], 0.0f);
    ExpectVec(m.Owner().LocalPosition(), {0, 0, 0});
    // A negative start offset on a zero-length cycle writes its end value instead of dividing by zero.
    PatternMovement& late = MakeStep(TYPE::POSITION, 0, 5);
    Play(late, -1.0f);
    world.Step(0.1);
    ExpectVec(late.Owner().LocalPosition(), {5, 0, 0});
}

TEST_F(PatternMovementTest, DelayTakesTimeWithoutTouchingTheObject) {
    PatternMovement& m = MakeStep(TYPE::DELAY, 1, 9);
    // The step's own end points differ from this position, so a delay that wrote anything would be
    // noticed.
    m.Owner().SetLocalPosition({1, 2, 3});
    Play(m);
    for (int i = 0; i < 3; ++i)
        world.Step(0.25);
    EXPECT_TRUE(overruns.empty());
    world.Step(0.25);
    EXPECT_EQ(overruns.size(), 1u);
    ExpectVec(m.Owner().LocalPosition(), {1, 2, 3});
    ExpectVec(m.Owner().LocalScale(), {1, 1, 1});
}

TEST_F(PatternMovementTest, RotationScaleTargetAndReversal) {
    PatternMovement& rot = MakeStep(TYPE::ROTATION, 1);
    rot.m_end = {0, 90, 0};
    Play(rot);
    world.Step(0.5);
    ExpectVec(rot.Owner().LocalEulerAngles(), {0, 45, 0}, 1e-3f);

    PatternMovement& scale = MakeStep(TYPE::SCALE, 1);
    scale.m_initial = {1, 1, 1};
    scale.m_end = {3, 3, 3};
    scale.m_curve = Engine::Curve::EaseInOut(0, 0, 1, 1);
    scale.m_reversed = true; // the curve runs forward with the end points swapped
    Play(scale);
    world.Step(0.25);
    // Taken from the curve itself, so the check does not depend on the easing's exact values.
    const float c = scale.m_curve.Evaluate(0.25f);
    ExpectVec(scale.Owner().LocalScale(), Vec3::Lerp({3, 3, 3}, {1, 1, 1}, c));

    // With a movement target, the target moves and the step's own object stays.
    PatternMovement& pos = MakeStep(TYPE::POSITION, 1, 2);
    auto* target = world.CreateObject("Target");
    pos.SetMovementTarget(target);
    // A null callback is accepted. After 0.25 s the target has gone a quarter of the way from 2 to
    // 0, which is 1.5.
    pos.PlayBackwards(nullptr, 0, 1); // backwards: from the end towards the start
    world.Step(0.25);
    ExpectVec(target->LocalPosition(), {1.5f, 0, 0});
    ExpectVec(pos.Owner().LocalPosition(), {0, 0, 0});
    // Once the target is gone the step moves its own object.
    world.Destroy(target);
    world.Step(0.25);
    world.Step(0.25);
    // The timer ran on when the target went: at 0.75 s the position is 2 * (1 - 0.75) = 0.5, now
    // written to the step's own object.
    ExpectVec(pos.Owner().LocalPosition(), {0.5f, 0, 0});
}

TEST_F(PatternMovementTest, StopRewindsAndResetsToTheStartState) {
    PatternMovement& m = MakeStep(TYPE::POSITION, 1, 2);
    m.m_initial = {1, 0, 0};
    m.m_loops = 3;
    m.m_pingpong = true;
    Play(m);
    // 1.25 s of play: x has turned at 2 and is on its way back at 1.75, so timer, direction and
    // position are all away from the start and Stop has something to restore.
    for (int i = 0; i < 5; ++i)
        world.Step(0.25);
    m.Pause();
    const float timer = m.Timer();
    world.Step(0.25);
    EXPECT_FLOAT_EQ(m.Timer(), timer); // paused: nothing advances
    m.Stop(false);
    EXPECT_FALSE(m.IsActive());
    EXPECT_FLOAT_EQ(m.Timer(), 0.0f);
    EXPECT_EQ(m.CurrentLoops(), 3);
    EXPECT_FALSE(m.InternalReversed());
    EXPECT_NE(m.Owner().LocalPosition().x, 1.0f); // not moved back without reset
    // Resetting works on a step that is already stopped, and below on steps that were never
    // played; each kind restores its own part of the transform.
    m.Stop(true);
    ExpectVec(m.Owner().LocalPosition(), {1, 0, 0});

    PatternMovement& r = MakeStep(TYPE::ROTATION, 1);
    r.m_initial = {0, 30, 0};
    r.Stop(true);
    ExpectVec(r.Owner().LocalEulerAngles(), {0, 30, 0}, 1e-3f);
    PatternMovement& s = MakeStep(TYPE::SCALE, 1);
    s.m_initial = {2, 2, 2};
    s.Stop(true);
    ExpectVec(s.Owner().LocalScale(), {2, 2, 2});
}

// The mover faces along the path wherever the spline's object and the mover's parent stand.
TEST_F(PatternMovementTest, SplineStepFacesAlongThePathAwayFromTheOrigin) {
    auto* pathObject = world.CreateObject("Path");
    pathObject->SetPosition({10, 0, 5});
    auto* spline = pathObject->AddComponent<GVGameplay::Spline>();
    spline->SetPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {2, 0, 2}});
    spline->CalculateDistribution();
    auto* parent = world.CreateObject("Parent");
    parent->SetPosition({-3, 2, 0});
    // The turn matters for the result, because a facing taken in the parent's own space would be
    // off by 90 degrees. Moving the parent and the path shows that positions do not leak into the
    // direction.
    parent->SetEulerAngles({0, 90, 0});

    PatternMovement& m = MakeStep(TYPE::SPLINE, 1);
    m.Owner().SetParent(parent);
    m.m_spline = spline;
    m.SetOrientate(true);
    Play(m);
    for (int frame = 0; frame < 4; ++frame) {
        world.Step(0.2);
        const float d = 0.2f * static_cast<float>(frame + 1);
        SCOPED_TRACE(d);
        // The path's points are the mover's local positions: its way in the world goes through the parent.
        const Vec3 along = parent->TransformPoint(spline->GetPoint(d + 1e-3f)) -
                           parent->TransformPoint(spline->GetPoint(d - 1e-3f));
        ExpectVec(m.Owner().Forward(), along.Normalized(), 1e-2f);
    }
}

TEST_F(PatternMovementTest, SplineStepFollowsAndFacesThePath) {
    auto* pathObject = world.CreateObject("Path");
    auto* spline = pathObject->AddComponent<GVGameplay::Spline>();
    // Evenly spaced points on a line make x three times the parameter: 0.5 gives 1.5 and 0.75
    // gives 2.25.
    spline->SetPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    spline->CalculateDistribution();

    PatternMovement& m = MakeStep(TYPE::SPLINE, 1);
    m.m_spline = spline;
    m.SetOrientate(true);
    Play(m);
    world.Step(0.5);
    ExpectVec(m.Owner().LocalPosition(), {1.5f, 0, 0});
    ExpectVec(m.Owner().Forward(), {1, 0, 0}, 1e-3f);
    ExpectVec(m.GetSplineDirection(0.5f), {1, 0, 0});
    EXPECT_EQ(m.GetSplineCount(), 1);

    // Reversed, the spline parameter is the curve at 1 - ratio; Stop(true) goes back to the path's start.
    m.PlayBackwards(nullptr, 0, 1);
    world.Step(0.25);
    ExpectVec(m.Owner().LocalPosition(), {2.25f, 0, 0});
    m.Stop(true);
    ExpectVec(m.Owner().LocalPosition(), {0, 0, 0});
    // The reset undoes the facing as well: the object looks along its unrotated forward axis
    // again.
    ExpectVec(m.Owner().Forward(), {0, 0, 1});

    // Without a spline the step reports it and moves nothing.
    Engine::LogCapture log;
    PatternMovement& lost = MakeStep(TYPE::SPLINE, 1);
    Play(lost);
    world.Step(0.25);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Spline is null"));
    ExpectVec(lost.Owner().LocalPosition(), {0, 0, 0});
}

TEST_F(PatternMovementTest, PlaysAtStartByItselfUnlessAPatternDrivesIt) {
    auto* alone = world.CreateObject("Alone");
    // Held inactive until the fields are set, since switching the object on is what makes the step
    // read m_playAtStart.
    alone->SetActive(false);
    auto* a = alone->AddComponent<PatternMovement>();
    a->m_type = TYPE::POSITION;
    a->m_duration = 1;
    a->m_playAtStart = true;
    a->m_timeOffset = 0.25f;
    alone->SetActive(true);
    world.Step(0.25); // starts 0.25 s in, then advances by the frame
    // 0.25 s of offset and 0.25 s of frame are half the duration, so the object is half way to the
    // default end (1, 1, 1).
    ExpectVec(alone->LocalPosition(), {0.5f, 0.5f, 0.5f});

    auto* driven = world.CreateObject("Driven");
    driven->SetActive(false);
    auto* d = driven->AddComponent<PatternMovement>();
    d->m_playAtStart = true;
    d->m_loops = 4;
    d->m_timeOffset = 1;
    d->m_pingpong = true;
    auto* pattern = driven->AddComponent<GVGameplay::Pattern>();
    pattern->m_playOnStart = false;
    driven->SetActive(true);
    // The pattern has already cleared the step's own start, loops, offset and ping-pong when the
    // object is switched on, before a frame has run. Otherwise the step could start beside the
    // sequence.
    EXPECT_FALSE(d->PlayAtStart());
    EXPECT_EQ(d->Loops(), 0);
    EXPECT_FLOAT_EQ(d->m_timeOffset, 0.0f);
    EXPECT_FALSE(d->m_pingpong);
    world.Step(0.25);
    EXPECT_FALSE(d->IsActive());
}

TEST_F(PatternMovementTest, CallbackMayRestartTheSameStep) {
    PatternMovement& m = MakeStep(TYPE::DELAY, 0.5f);
    int ends = 0;
    // Captures itself by reference, so it has to outlive the frames in which the step may call it.
    std::function<void(float)> again = [&](float overrun) {
        ++ends;
        m.Play(again, overrun, 1);
    };
    m.Play(again, 0, 1);
    for (int i = 0; i < 8; ++i)
        world.Step(0.25);
    // 2 s of frames hold four runs of 0.5 s. The step has to settle its own ending before it makes
    // the callback; done afterwards, that would switch off the run just started.
    EXPECT_EQ(ends, 4);
    EXPECT_TRUE(m.IsActive());
}

TEST_F(PatternMovementTest, AuthoringHelpers) {
    PatternMovement& m = MakeStep(TYPE::ROTATION, 1);
    m.Owner().SetLocalEulerAngles({10, 20, 30});
    m.Owner().SetLocalScale({2, 3, 4});
    m.GrabRotationInitial();
    ExpectVec(m.GetStart(), {10, 20, 30}, 1e-3f);
    // The grab helpers go by their own name, not by the step's type: this rotation step takes the
    // object's scale as its end.
    m.GrabScaleEnd();
    ExpectVec(m.GetEnd(), {2, 3, 4});
    // Shifts the initial and the end value alike, so the way between them stays the same.
    m.ApplyOffset({1, 1, 1});
    ExpectVec(m.Initial(), {11, 21, 31}, 1e-3f);
    ExpectVec(m.End(), {3, 4, 5});
    m.SetEditorValues({1, 0, 0, 1});
    EXPECT_EQ(m.GetSplineDirectionColour(), (Engine::Rgba{1, 0, 0, 1}));
    m.SetRotationDirectionVector(DirectionVector::LEFT);
    EXPECT_EQ(m.RotationDirectionVector(), DirectionVector::LEFT);
}

} // namespace
