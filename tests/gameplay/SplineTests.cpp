#include "engine/assets/Json.h"
#include "gameplay/motion/Spline.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/platform/Log.h"
#include "engine/scene/World.h"
#include "game/SystemTypes.h"
#include "tests/support/Vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

using Engine::Vec3;
using GVGameplay::BezierControlPointMode;
using GVGameplay::Spline;
using Mode = BezierControlPointMode;

using TestSupport::ExpectVec;

// Two straight curves along x: the first from 0 to 1, the second from 1 to 4, handles a third of the
// way along, so the curve parameter runs linearly and the shares are exactly 0.25 and 0.75.
const std::vector<Vec3> STRAIGHT_1_3 = {{0, 0, 0}, {1.f / 3, 0, 0}, {2.f / 3, 0, 0}, {1, 0, 0},
                                        {2, 0, 0}, {3, 0, 0},       {4, 0, 0}};

// Two bent curves with distinct points everywhere.
const std::vector<Vec3> BENT = {{0, 0, 0},  {1, 2, 0},  {2, 2, 0}, {3, 0, 0},
                                {4, -1, 0}, {5, -1, 0}, {6, 0, 0}};

class SplineTest : public ::testing::Test {
protected:
    void SetUp() override { Vantage::RegisterSystemTypes(); }

    Spline& Make(std::vector<Vec3> points, std::vector<Mode> modes = {}) {
        auto* go = world.CreateObject("Path");
        auto* s = go->AddComponent<Spline>();
        if (modes.empty())
            modes.assign((points.size() - 1) / 3 + 1, Mode::Free);
        s->SetPoints(std::move(points));
        s->SetModes(std::move(modes));
        s->CalculateDistribution();
        return *s;
    }

    Engine::World world;
};

TEST(SplineFormulas, CubicAndQuadraticCurves) {
    const Vec3 p0{0, 0, 0}, p1{0, 3, 0}, p2{3, 3, 0}, p3{3, 0, 0};
    ExpectVec(Spline::GetPoint(p0, p1, p2, p3, 0), p0);
    ExpectVec(Spline::GetPoint(p0, p1, p2, p3, 0.5f), {1.5f, 2.25f, 0});
    ExpectVec(Spline::GetPoint(p0, p1, p2, p3, 1), p3);
    ExpectVec(Spline::GetPoint(p0, p1, p2, p3, 2), p3);  // clamped
    ExpectVec(Spline::GetPoint(p0, p1, p2, p3, -1), p0); // clamped
    ExpectVec(Spline::GetFirstDerivative(p0, p1, p2, p3, 0), {0, 9, 0});
    ExpectVec(Spline::GetFirstDerivative(p0, p1, p2, p3, 3), {0, -9, 0}); // clamped to t = 1
    ExpectVec(Spline::GetPoint(p0, p1, p2, 0.5f), {0.75f, 2.25f, 0});
    ExpectVec(Spline::GetPoint(p0, p1, p2, 5), p2);
    // The quadratic derivative is not clamped: 2(1 - t)(p1 - p0) + 2t(p2 - p1) at t = 2.
    ExpectVec(Spline::GetFirstDerivative(p0, p1, p2, 2), {12, -6, 0});
}

TEST(SplineFormulas, AccuracyToStepSize) {
    struct Case {
        float accuracy, step;
    };
    for (Case c : {Case{0, 0.2f}, Case{-5, 0.2f}, Case{100, 0.01f}, Case{10000, 0.001f}, Case{1e7f, 0.001f},
                   Case{2, 0.2f}, Case{10, 0.1f}})
        EXPECT_FLOAT_EQ(Spline::AccuracyToStepSize(c.accuracy), c.step) << "accuracy " << c.accuracy;
}

TEST_F(SplineTest, NewComponentStartsAsOneStraightCurve) {
    auto* s = world.CreateObject("Fresh")->AddComponent<Spline>();
    ASSERT_EQ(s->ControlPointCount(), 4);
    EXPECT_EQ(s->CurveCount(), 1);
    ExpectVec(s->GetControlPoint(0), {1, 0, 0});
    ExpectVec(s->GetControlPoint(3), {4, 0, 0});
    EXPECT_EQ(s->Modes(), (std::vector<Mode>{Mode::Free, Mode::Free}));
    ASSERT_EQ(s->SegmentDistribution().size(), 1u);
    EXPECT_NEAR(s->SegmentDistribution()[0], 1.0f, 1e-5f);

    // InitSpline leaves an existing path alone; Reset restores the straight curve.
    s->SetPoints(BENT);
    s->SetModes({Mode::Aligned, Mode::Aligned, Mode::Aligned});
    s->InitSpline();
    EXPECT_EQ(s->ControlPointCount(), 7);
    s->Reset();
    EXPECT_EQ(s->Points(), (std::vector<Vec3>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}));
    EXPECT_EQ(s->Modes(), (std::vector<Mode>{Mode::Free, Mode::Free}));
}

TEST_F(SplineTest, UniformEvaluation) {
    Spline& s = Make(BENT);
    const Vec3 firstMiddle = Spline::GetPoint(BENT[0], BENT[1], BENT[2], BENT[3], 0.5f);
    struct Case {
        float t;
        Vec3 expected;
    };
    for (Case c : {Case{0, BENT[0]}, Case{0.25f, firstMiddle}, Case{0.5f, BENT[3]}, Case{1, BENT[6]},
                   Case{1.7f, BENT[6]}, Case{-0.3f, BENT[0]}})
        ExpectVec(s.GetPoint(c.t), c.expected);
}

TEST_F(SplineTest, DistributedEvaluationFollowsLengthShares) {
    Spline& s = Make(STRAIGHT_1_3);
    ASSERT_EQ(s.SegmentDistribution().size(), 2u);
    EXPECT_NEAR(s.SegmentDistribution()[0], 0.25f, 1e-4f);
    EXPECT_NEAR(s.SegmentDistribution()[1], 0.75f, 1e-4f);
    struct Case {
        float t;
        float uniformX, distributedX;
    };
    for (Case c : {Case{0, 0, 0}, Case{0.125f, 0.25f, 0.5f}, Case{0.25f, 0.5f, 1}, Case{0.5f, 1, 2},
                   Case{0.625f, 1.75f, 2.5f}, Case{1, 4, 4}}) {
        EXPECT_NEAR(s.GetPointInternal(c.t, false).x, c.uniformX, 1e-3f) << "uniform t " << c.t;
        EXPECT_NEAR(s.GetPointInternal(c.t, true).x, c.distributedX, 1e-3f) << "distributed t " << c.t;
    }
    // The public query follows the flag.
    s.SetDistributedEvaluation(true);
    EXPECT_NEAR(s.GetPoint(0.625f).x, 2.5f, 1e-3f);
}

TEST_F(SplineTest, DistributionIsMeasuredOnceAtCreation) {
    Spline& s = Make(STRAIGHT_1_3);
    s.SetControlPoint(6, {10, 0, 0}); // lengthen the second curve; the shares stay as measured
    EXPECT_NEAR(s.SegmentDistribution()[0], 0.25f, 1e-4f);
    EXPECT_NEAR(s.GetPointInternal(0.25f, true).x, 1.0f, 1e-3f);
}

TEST_F(SplineTest, PathWithoutLengthEvaluatesDistributedQueriesUniformly) {
    const Vec3 o{0, 0, 0};
    Spline& s = Make({o, o, o, o, o, o, o});
    EXPECT_TRUE(s.SegmentDistribution().empty());
    for (float t : {0.0f, 0.3f, 0.5f, 0.99f, 1.0f})
        ExpectVec(s.GetPointInternal(t, true), o);
    // Elsewhere rounding may leave a trace of length; the queries still stay on the point.
    const Vec3 p{2, 3, 4};
    Spline& q = Make({p, p, p, p, p, p, p});
    for (float t : {0.0f, 0.3f, 0.5f, 0.99f, 1.0f})
        ExpectVec(q.GetPointInternal(t, true), p);
    EXPECT_THROW(s.GetPointInternal(std::nanf(""), false), std::invalid_argument);
}

TEST_F(SplineTest, WorldSpaceFlagConvertsQueriesAndEdits) {
    Spline& s = Make(BENT);
    s.Owner().SetPosition({10, 0, 0});
    s.Owner().SetEulerAngles({0, 0, 90}); // local x becomes world y
    ExpectVec(s.GetPoint(1), BENT[6]);    // local by default
    s.SetInWorldSpace(true);
    ExpectVec(s.GetPoint(1), {10, 6, 0});
    ExpectVec(s.GetPoint(0.5f), {10, 3, 0});
    // Edits take world coordinates and store local ones.
    s.SetControlPoint(6, {10, 8, 0});
    ExpectVec(s.GetControlPoint(6), {8, 0, 0});
    // The velocity is the local derivative, wherever the object stands.
    ExpectVec(s.GetVelocity(0), Spline::GetFirstDerivative(BENT[0], BENT[1], BENT[2], BENT[3], 0));
}

// The direction is the way the path goes at GetPoint(t): along the difference of two nearby points, in
// every space and mapping, on an object moved, turned and scaled away from the origin.
TEST_F(SplineTest, DirectionIsTheTangentOfThePointsPath) {
    std::vector<Vec3> handleOnAnchor = BENT;
    handleOnAnchor[1] = handleOnAnchor[0]; // no derivative at t = 0
    struct Case {
        const char* name;
        const std::vector<Vec3>* points;
        bool world, distributed;
    };
    const Case cases[] = {
        {"local", &BENT, false, false},
        {"world", &BENT, true, false},
        {"distributed", &BENT, false, true},
        {"world and distributed", &BENT, true, true},
        {"a handle on its anchor", &handleOnAnchor, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spline& s = Make(*c.points);
        s.Owner().SetPosition({10, -4, 3});
        s.Owner().SetEulerAngles({20, 40, 90});
        s.Owner().SetLocalScale({2, 1, 0.5f});
        s.SetInWorldSpace(c.world);
        s.SetDistributedEvaluation(c.distributed);
        for (float t : {0.0f, 0.1f, 0.3f, 0.45f, 0.55f, 0.8f, 0.999f}) { // 0.5 is a corner
            SCOPED_TRACE(t);
            const float h = 1e-3f;
            const Vec3 chord = s.GetPoint(std::min(t + h, 1.0f)) - s.GetPoint(std::max(t - h, 0.0f));
            ExpectVec(s.GetDirection(t), chord.Normalized(), 1e-2f);
        }
    }
}

TEST_F(SplineTest, MovingAnAnchorMovesItsHandles) {
    const Vec3 delta{0, 0, 5};
    struct Case {
        const char* name;
        bool loop;
        int index;
        std::vector<int> moved; // points that move by delta (the anchor included)
    };
    for (const Case& c :
         {Case{"open first", false, 0, {0, 1}}, Case{"open middle", false, 3, {2, 3, 4}},
          Case{"open last", false, 6, {5, 6}}, Case{"loop first", true, 0, {0, 1, 5, 6}},
          Case{"loop last", true, 6, {0, 1, 5, 6}}, Case{"loop middle", true, 3, {2, 3, 4}}}) {
        Engine::World w;
        auto* s = w.CreateObject("Path")->AddComponent<Spline>();
        std::vector<Vec3> pts = BENT;
        pts[6] = pts[0]; // a closed shape, also used open
        s->SetPoints(pts);
        s->SetModes({Mode::Free, Mode::Free, Mode::Free});
        s->m_loop = c.loop;
        s->SetControlPoint(c.index, pts[c.index] + delta);
        for (int i = 0; i < 7; ++i) {
            const bool moves = std::find(c.moved.begin(), c.moved.end(), i) != c.moved.end();
            ExpectVec(s->GetControlPoint(i), moves ? pts[i] + delta : pts[i]);
            if (HasFailure()) {
                ADD_FAILURE() << c.name << ", point " << i;
                return;
            }
        }
    }
}

TEST_F(SplineTest, AlignedAndMirroredJoints) {
    // Joint 1 (anchor 3, handles 2 and 4). Handle 2 moves to (2, 4, 0): the direction from the handle
    // through the anchor is (1, -4, 0) / sqrt(17).
    const Vec3 anchor = BENT[3];
    const Vec3 handle2{2, 4, 0};
    const Vec3 away = (anchor - handle2).Normalized();

    Spline& aligned = Make(BENT, {Mode::Free, Mode::Aligned, Mode::Free});
    const float ownDistance = Vec3::Distance(BENT[4], anchor);
    aligned.SetControlPoint(2, handle2);
    ExpectVec(aligned.GetControlPoint(4), anchor + away * ownDistance);

    Spline& mirrored = Make(BENT, {Mode::Free, Mode::Mirrored, Mode::Free});
    mirrored.SetControlPoint(2, handle2);
    ExpectVec(mirrored.GetControlPoint(4), anchor + (anchor - handle2));

    // Giving the handle after the anchor enforces the one before it.
    mirrored.SetControlPoint(4, {3, -2, 0});
    ExpectVec(mirrored.GetControlPoint(2), {3, 2, 0});

    // Moving the anchor keeps the mirrored pair about it.
    mirrored.SetControlPoint(3, {3, 1, 0});
    ExpectVec(mirrored.GetControlPoint(2), {3, 3, 0});
    ExpectVec(mirrored.GetControlPoint(4), {3, -1, 0});

    // Switching a joint's mode enforces it at once.
    Spline& later = Make(BENT);
    later.SetControlPointMode(2, Mode::Mirrored);
    ExpectVec(later.GetControlPoint(4), anchor + (anchor - BENT[2]));
    EXPECT_EQ(later.GetControlPointMode(4), Mode::Mirrored);
    EXPECT_EQ(later.GetControlPointMode(1), Mode::Free);
}

TEST_F(SplineTest, EndJointsAreEnforcedOnlyOnAClosedPath) {
    std::vector<Vec3> closed = BENT;
    closed[6] = closed[0];
    Spline& open = Make(closed, {Mode::Mirrored, Mode::Free, Mode::Mirrored});
    open.SetControlPoint(1, {1, 5, 0});
    open.SetControlPoint(5, {5, -3, 0});
    ExpectVec(open.GetControlPoint(5), {5, -3, 0});
    ExpectVec(open.GetControlPoint(1), {1, 5, 0});
    ExpectVec(open.GetControlPoint(4), closed[4]);
    ExpectVec(open.GetControlPoint(2), closed[2]);

    Spline& loop = Make(closed, {Mode::Mirrored, Mode::Free, Mode::Mirrored});
    loop.m_loop = true;
    loop.SetControlPoint(1, {1, 5, 0}); // handle after anchor 0: handle 5 (before the last anchor) follows
    ExpectVec(loop.GetControlPoint(5), {-1, -5, 0});
    loop.SetControlPoint(5, {-2, 1, 0}); // handle before the last anchor: handle 1 follows
    ExpectVec(loop.GetControlPoint(1), {2, -1, 0});
}

TEST_F(SplineTest, ClosingThePathJoinsItsEnds) {
    Spline& s = Make(BENT, {Mode::Mirrored, Mode::Free, Mode::Free});
    s.SetLoop(true);
    EXPECT_TRUE(s.Loop());
    EXPECT_EQ(s.Modes().back(), Mode::Mirrored);
    ExpectVec(s.GetControlPoint(6), BENT[0]);
    // The last anchor is overwritten (its handle stays), then joint 0 is enforced from that handle.
    ExpectVec(s.GetControlPoint(5), BENT[5]);
    ExpectVec(s.GetControlPoint(1), BENT[0] - (BENT[5] - BENT[0]));
    // Mode edits at one end of a closed path reach the other end.
    s.SetControlPointMode(6, Mode::Aligned);
    EXPECT_EQ(s.Modes().front(), Mode::Aligned);
    s.SetControlPointMode(0, Mode::Free);
    EXPECT_EQ(s.Modes().back(), Mode::Free);
    // Opening it again only clears the flag.
    s.SetLoop(false);
    ExpectVec(s.GetControlPoint(6), BENT[0]);
}

TEST_F(SplineTest, ApproximateLengths) {
    Spline& s = Make(STRAIGHT_1_3);
    EXPECT_NEAR(s.GetLengthApproximately(0, 1, 100), 4.0f, 1e-3f);
    EXPECT_NEAR(s.GetLengthApproximately(1, 0, 100), 4.0f, 1e-3f);
    EXPECT_NEAR(s.GetLengthApproximately(0, 0.5f, 100), 1.0f, 1e-3f);
    EXPECT_NEAR(s.GetLengthApproximately(0.75f, 0.5f, 2), 1.5f, 1e-3f);
    EXPECT_FLOAT_EQ(s.GetLengthApproximately(0.3f, 0.3f, 100), 0.0f);
    EXPECT_NEAR(s.GetLengthApproximately(-3, 7, 100), 4.0f, 1e-3f); // clamped to 0..1
    // An interval below float resolution is still measured (one chord) and ends.
    EXPECT_NEAR(s.GetLengthApproximately(0.5f, std::nextafter(0.5f, 1.0f), 10000), 0.0f, 1e-5f);
    // A bent curve is longer than its chord.
    Spline& bent = Make(BENT);
    EXPECT_GT(bent.GetLengthApproximately(0, 0.5f, 100), 3.0f);
}

TEST_F(SplineTest, FindClosestPoint) {
    Spline& s = Make(STRAIGHT_1_3);
    float t = 0;
    ExpectVec(s.FindClosestPoint({1.01f, 2, 0}, t, 100), {1, 0, 0}, 1e-3f);
    EXPECT_NEAR(t, 0.5f, 1e-4f);
    // t = 1 itself is never sampled.
    ExpectVec(s.FindClosestPoint({9, 0, 0}, t, 10), s.GetPoint(0.9f), 1e-3f);
    EXPECT_NEAR(t, 0.9f, 1e-4f);
    // Ties go to the smaller t; the query speaks world space when the spline does.
    s.Owner().SetPosition({0, 5, 0});
    s.SetInWorldSpace(true);
    ExpectVec(s.FindClosestPoint({0, 5, 0}, t, 100), {0, 5, 0}, 1e-3f);
    EXPECT_FLOAT_EQ(t, 0.0f);
}

TEST_F(SplineTest, AddPointAtIndexSplitsACurve) {
    Spline& s = Make({{0, 0, 0}, {1, 1, 0}, {3, 1, 0}, {4, 0, 0}}, {Mode::Free, Mode::Mirrored});
    s.AddPointAtIndex(0);
    EXPECT_EQ(s.ControlPointCount(), 4);
    s.AddPointAtIndex(2); // past the end
    EXPECT_EQ(s.ControlPointCount(), 4);
    EXPECT_THROW(s.AddPointAtIndex(-1), std::out_of_range);

    s.AddPointAtIndex(1);
    ASSERT_EQ(s.ControlPointCount(), 7);
    EXPECT_EQ(s.Points(), (std::vector<Vec3>{
                              {0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {4, 0, 0}}));
    // The new entry is a copy of the last one, appended.
    EXPECT_EQ(s.Modes(), (std::vector<Mode>{Mode::Free, Mode::Mirrored, Mode::Mirrored}));

    // On a closed path the ends are joined again afterwards.
    Spline& loop = Make({{0, 0, 0}, {1, 1, 0}, {3, 1, 0}, {0, 0, 0}}, {Mode::Free, Mode::Free});
    loop.m_loop = true;
    loop.AddPointAtIndex(1);
    ASSERT_EQ(loop.ControlPointCount(), 7);
    ExpectVec(loop.GetControlPoint(6), loop.GetControlPoint(0));
    ExpectVec(loop.GetControlPoint(3), {0, 0, 0});
}

TEST_F(SplineTest, MalformedPathsAndIndicesFailClearly) {
    Spline& s = Make(BENT);
    EXPECT_THROW(s.GetControlPoint(7), std::out_of_range);
    EXPECT_THROW(s.GetControlPoint(-1), std::out_of_range);
    EXPECT_THROW(s.SetControlPoint(9, {}), std::out_of_range);
    s.SetModes({Mode::Free});
    EXPECT_THROW(s.SetControlPoint(1, {}), std::logic_error);
    s.SetPoints({{0, 0, 0}, {1, 0, 0}});
    EXPECT_THROW(s.GetPoint(0.5f), std::logic_error);
    EXPECT_THROW(s.GetVelocity(0.5f), std::logic_error);
}

TEST_F(SplineTest, LoadsFromASceneFileAndMeasuresAtCreation) {
    world.Assets().AddSceneDocument("SplineScene", Engine::Json::parse(R"({"objects": [
        {"id": 1, "name": "Path", "components": [{"type": "GVGameplay.Spline", "fields": {
            "m_points": [[0,0,0],[0.3333333,0,0],[0.6666667,0,0],[1,0,0],[2,0,0],[3,0,0],[4,0,0]],
            "m_modes": ["Free", "Aligned", "Free"],
            "m_distributedEvaluation": true, "m_stepsPerCurve": 4, "m_directionScale": 2}}]}]})"));
    world.LoadSceneNow("SplineScene");
    auto* s = world.FindComponent<Spline>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetControlPointMode(3), Mode::Aligned);
    EXPECT_EQ(s->GetDirectionStepSize(), 4);
    EXPECT_FLOAT_EQ(s->GetDirectionScale(), 2.0f);
    EXPECT_NEAR(s->GetPoint(0.625f).x, 2.5f, 1e-3f);
}

} // namespace
