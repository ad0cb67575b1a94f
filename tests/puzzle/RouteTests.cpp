// Routes and the walk of the player character: hierarchy order, hidden markers, segment timing, break
// points, RoutingFinished and the animator states.
#include "tests/support/PuzzleFixture.h"

#include "engine/anim/Animator.h"
#include "engine/platform/Log.h"
#include "engine/render/MeshRenderer.h"
#include "puzzle/Navigator.h"
#include "puzzle/PathPoint.h"
#include "puzzle/PathRoute.h"
#include "puzzle/PathRoutes.h"
#include "tests/support/CaseName.h"

#include <vector>

namespace PuzzleTest {

using namespace TestSupport;
namespace {

using Engine::Vec3;

// Builds routes and a walking character in code, steps the world by fixed amounts and compares
// positions, finish events and animator states with values worked out by hand. A test makes a
// route from a list of PointDef, makes a character, steps once so that the components start, and
// then calls NavigatePath. That call already takes the first step of the walk, so the frame counts
// below are one lower than the number of steps. Positions are compared exactly, which works
// because the step length and speed give values without rounding.
struct PointDef {
    Vec3 position;
    // From a break point the character is put on the next point at once instead of walking there.
    // On the last point the flag has no effect, as there is nothing to jump to.
    bool breakPoint = false;
};

class RouteTest : public PuzzleFixture {
protected:
    // A quarter of a second has an exact binary form, so eight steps add up to 2 s with no
    // rounding error. The fixture's default of 1/60 s does not, and the exact position checks
    // could then miss by a tiny amount or a whole frame.
    static constexpr double QUARTER = 0.25; // exact frame steps

    // The points become children of the route in list order, which is the order the walk follows.
    // Their positions are set in world space, so a parent that has been moved does not shift them.
    // Step the world once before walking the route.
    PathRoute* MakeRoute(const std::vector<PointDef>& points, Engine::GameObject* parent = nullptr) {
        Engine::GameObject* routeObj = World().CreateObject("Route", parent);
        PathRoute* route = routeObj->AddComponent<PathRoute>();
        for (size_t i = 0; i < points.size(); ++i) {
            Engine::GameObject* p = World().CreateObject("Point" + std::to_string(i), routeObj);
            p->SetPosition(points[i].position);
            p->AddComponent<PathPoint>()->m_breakPoint = points[i].breakPoint;
        }
        return route;
    }
    // The animator of the latest character is kept in m_animator for PlayedState. Without an
    // animator that member is not set, so such a test must not call PlayedState.
    Navigator* MakeCharacter(float speed = 2, bool withAnimator = true) {
        Engine::GameObject* obj = World().CreateObject("Player");
        Navigator* nav = obj->AddComponent<Navigator>();
        nav->m_speed = speed;
        if (withAnimator) {
            auto controller = std::make_shared<Engine::AnimatorController>();
            // The states carry nothing but a name, which is all that PlayedState compares.
            for (const char* name : {"Idle", "PlayerBounce", "PlayerPulse", "PlayerHappy"}) {
                Engine::AnimatorState state;
                state.m_name = name;
                controller->m_states.push_back(state);
            }
            m_animator = obj->AddComponent<Engine::Animator>();
            m_animator->SetController(controller);
            nav->m_animator = m_animator;
        }
        return nav;
    }
    // The state the animator shows once its pending play has been applied.
    std::string PlayedState() {
        // A time step of zero applies the requested state without letting any animation time pass.
        m_animator->Update(0);
        return m_animator->CurrentStateName();
    }
    static Vec3 Pos(Navigator* n) { return n->Owner().Position(); }

    Engine::Animator* m_animator = nullptr;
};

// ---- Hierarchy order and markers ----

TEST_F(RouteTest, APointHidesItsMarkerAndAPointWithoutOneIsAccepted) {
    Engine::GameObject* a = World().CreateObject("A");
    PathPoint* withMarker = a->AddComponent<PathPoint>();
    // The inactive object comes first among the children, so a search that ignored the active
    // state would pick its renderer and fail the check below.
    Engine::GameObject* off = World().CreateObject("InactiveMarker", a);
    off->AddComponent<Engine::MeshRenderer>();
    off->SetActive(false);
    Engine::MeshRenderer* marker = World().CreateObject("Marker", a)->AddComponent<Engine::MeshRenderer>();
    PathPoint* bare = World().CreateObject("B")->AddComponent<PathPoint>();
    Engine::LogCapture log;
    Step();
    EXPECT_EQ(withMarker->m_meshRenderer.Get(), marker) << "the first marker on an active object";
    EXPECT_FALSE(marker->Enabled());
    EXPECT_EQ(bare->m_meshRenderer.Get(), nullptr);
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0);
    EXPECT_EQ(bare->m_parentOffset, (Vec3{0, 1, 0}));
}

TEST_F(RouteTest, RoutesAndPointsFollowTheHierarchyAndSkipInactiveObjects) {
    GameManager* gm = IdleGameManager();
    Engine::GameObject* root = World().CreateObject("Routes");
    PathRoutes* routes = root->AddComponent<PathRoutes>();
    PathRoute* first = MakeRoute({{{0, 0, 0}}, {{1, 0, 0}}, {{2, 0, 0}}}, root);
    PathRoute* skipped = MakeRoute({{{5, 0, 0}}}, root);
    PathRoute* second = MakeRoute({{{3, 0, 0}}}, root);
    // Both objects are switched off before the first step, because the routes and points are
    // collected when the components start.
    skipped->Owner().SetActive(false);
    first->Owner().GetChild(1)->SetActive(false);
    // A point nested below another point comes right after its parent.
    Engine::GameObject* nested = World().CreateObject("Nested", first->Owner().GetChild(0));
    nested->AddComponent<PathPoint>();
    Step();

    ASSERT_EQ(routes->Routes().size(), 2u);
    EXPECT_EQ(routes->Routes()[0].Get(), first);
    EXPECT_EQ(routes->Routes()[1].Get(), second);
    // The order is Point0, Nested, Point2: Point1 is inactive and left out, and Nested comes
    // before Point2 although it was created last.
    ASSERT_EQ(first->Path().size(), 3u);
    EXPECT_EQ(&first->Path()[0]->Owner(), first->Owner().GetChild(0));
    EXPECT_EQ(&first->Path()[1]->Owner(), nested);
    // Child indices still count the inactive Point1, so Point2 is child 2 of the route and also
    // entry 2 of the path.
    EXPECT_EQ(&first->Path()[2]->Owner(), first->Owner().GetChild(2));
    EXPECT_EQ(gm->CurrentRoutes(), routes);
    EXPECT_EQ(gm->CurrentRoute(), 0);

    // A route set that starts later replaces the first one.
    PathRoutes* later = World().CreateObject("MoreRoutes")->AddComponent<PathRoutes>();
    Step();
    EXPECT_EQ(gm->CurrentRoutes(), later);
}

// ---- Walks ----

TEST_F(RouteTest, RoutesOfZeroOrOnePointFinishInsideTheCall) {
    for (size_t n : {0u, 1u}) {
        // The single point lies at (3, 3, 3) and the character at (7, 7, 7), so a jump onto the
        // point would show up in the position check.
        std::vector<PointDef> points(n, PointDef{{3, 3, 3}});
        PathRoute* route = MakeRoute(points);
        Navigator* nav = MakeCharacter();
        nav->Owner().SetPosition({7, 7, 7});
        Step();
        EventCounter finished(GameplayEvents::RoutingFinished);
        nav->NavigatePath(route);
        EXPECT_EQ(finished.Count(), 1) << n << " points";
        EXPECT_EQ(nav->m_currentRoute.Get(), route);
        EXPECT_EQ(Pos(nav), (Vec3{7, 7, 7})) << "nothing is walked";
        EXPECT_EQ(PlayedState(), "PlayerPulse");
        // Further frames must not raise the event a second time.
        Steps(3);
        EXPECT_EQ(finished.Count(), 1);
    }
}

TEST_F(RouteTest, AFourUnitSegmentAtSpeedTwoTakesTwoSecondsAndTheNextStartsTheFrameAfter) {
    // At speed 2 a step of 0.25 s covers 0.5 units. The first segment, 4 units long, takes 8 steps
    // and the second, 3 units long, takes 6.
    PathRoute* route = MakeRoute({{{0, 0, 0}}, {{4, 0, 0}}, {{4, 3, 0}}});
    Navigator* nav = MakeCharacter(2);
    const Engine::Quat turned = Engine::Quat::Euler(0, 45, 0);
    nav->Owner().SetRotation(turned);
    Step(QUARTER);
    EventCounter finished(GameplayEvents::RoutingFinished);

    nav->NavigatePath(route); // first step: 0.25 s of 2 s
    EXPECT_EQ(Pos(nav), (Vec3{0.5f, 0, 0}));
    // The call made step 1, so after frame n the character has made n + 1 steps: frame 7 gives 8 *
    // 0.5 = 4.
    for (int frame = 1; frame <= 7; ++frame) {
        Step(QUARTER);
        EXPECT_EQ(Pos(nav), (Vec3{0.5f * static_cast<float>(frame + 1), 0, 0})) << "frame " << frame;
    }
    EXPECT_EQ(Pos(nav), (Vec3{4, 0, 0})) << "the step that reaches 2 s lands exactly on B";
    Step(QUARTER);
    EXPECT_EQ(Pos(nav), (Vec3{4, 0.5f, 0})) << "the next frame starts the next segment";
    // With the step just taken these make 6 steps, 6 * 0.5 = 3 units, which is the end of the
    // route. The event is still to come, since arrival and finish are a frame apart.
    Steps(5, QUARTER);
    EXPECT_EQ(Pos(nav), (Vec3{4, 3, 0}));
    EXPECT_EQ(finished.Count(), 0);
    Step(QUARTER);
    EXPECT_EQ(finished.Count(), 1);
    EXPECT_EQ(Pos(nav), (Vec3{4, 3, 0}));
    EXPECT_EQ(PlayedState(), "PlayerPulse");
    EXPECT_TRUE(Engine::ApproxEqual(nav->Owner().Rotation(), turned)) << "the walk never turns the character";
}

TEST_F(RouteTest, AZeroLengthSegmentTakesNoFrame) {
    // The first two points coincide. That segment is over inside the call, which goes on with one
    // step of the next: 1 + 0.5 = 1.5.
    PathRoute* route = MakeRoute({{{1, 0, 0}}, {{1, 0, 0}}, {{3, 0, 0}}});
    Navigator* nav = MakeCharacter(2);
    Step(QUARTER);
    nav->NavigatePath(route);
    EXPECT_EQ(Pos(nav), (Vec3{1.5f, 0, 0})) << "onto B at once, then the first step of B to C";
}

// One route with the results expected right after the call and at the finish. The walk uses speed
// 2 and quarter-second frames, so a step is 0.5 units in each row.
struct BreakCase {
    const char* name;
    std::vector<PointDef> points;
    Vec3 afterCall;     // where the call leaves the character
    int finishedInCall; // RoutingFinished raised inside the call
    int framesToFinish; // further frames until RoutingFinished (0 when it came in the call)
};

class BreakPointTest : public RouteTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakPointTest, Walk) {
    const BreakCase& c = GetParam();
    PathRoute* route = MakeRoute(c.points);
    Navigator* nav = MakeCharacter(2);
    Step(QUARTER);
    EventCounter finished(GameplayEvents::RoutingFinished);
    nav->NavigatePath(route);
    EXPECT_EQ(Pos(nav), c.afterCall) << c.name;
    EXPECT_EQ(finished.Count(), c.finishedInCall) << c.name;
    int frames = 0;
    // The limit turns a walk that never finishes into a failed frame count instead of an endless
    // loop. If the event came inside the call, the loop is skipped and frames stays 0.
    while (finished.Count() == 0 && frames < 100) {
        Step(QUARTER);
        ++frames;
    }
    EXPECT_EQ(frames, c.framesToFinish) << c.name;
    EXPECT_EQ(Pos(nav), c.points.back().position) << c.name;
}

// In the third row the character jumps to (5, 0, 0) and has 2 units left to walk, so the counts
// equal those of the first row. In the last row three jumps reach (3, 0, 0) with nothing left to
// walk, so the event comes inside the call.
INSTANTIATE_TEST_SUITE_P(
    Cases, BreakPointTest,
    ::testing::Values(
        // 2 units at speed 2: 4 steps, the first in the call; the arrival comes the frame after.
        BreakCase{"no break point", {{{0, 0, 0}}, {{2, 0, 0}}}, {0.5f, 0, 0}, 0, 4},
        BreakCase{"a break point last changes nothing", {{{0, 0, 0}}, {{2, 0, 0}, true}}, {0.5f, 0, 0}, 0, 4},
        BreakCase{"a break point first: on the second point at once",
                  {{{0, 0, 0}, true}, {{5, 0, 0}}, {{5, 2, 0}}},
                  {5, 0.5f, 0},
                  0,
                  4},
        BreakCase{"consecutive break points are crossed in one go",
                  {{{0, 0, 0}, true}, {{1, 0, 0}, true}, {{2, 0, 0}, true}, {{3, 0, 0}}},
                  {3, 0, 0},
                  1,
                  0}),
    TestSupport::CaseNamed());

TEST_F(RouteTest, BreakPointsInTheMiddleAreAllCrossedInTheSameFrame) {
    PathRoute* route =
        MakeRoute({{{0, 0, 0}}, {{2, 0, 0}, true}, {{5, 0, 0}, true}, {{9, 0, 0}}, {{9, 2, 0}}});
    Navigator* nav = MakeCharacter(2);
    Step(QUARTER);
    nav->NavigatePath(route);
    // The call and three frames make 4 steps, 4 * 0.5 = 2 units, and land on B. The jumps wait for
    // the next frame, like the start of a walked segment.
    Steps(3, QUARTER);
    EXPECT_EQ(Pos(nav), (Vec3{2, 0, 0}));
    Step(QUARTER);
    EXPECT_EQ(Pos(nav), (Vec3{9, 0.5f, 0})) << "B and C jumped, D to E started, all in one frame";
}

TEST_F(RouteTest, PositionsAreSampledWhenTheSegmentStarts) {
    PathRoute* route = MakeRoute({{{0, 0, 0}}, {{4, 0, 0}}});
    Navigator* nav = MakeCharacter(2);
    Step(QUARTER);
    EventCounter finished(GameplayEvents::RoutingFinished);
    nav->NavigatePath(route);
    // The end point moves after the first step was taken, but the walk keeps the end it read when
    // the segment began.
    route->Path()[1]->Owner().SetPosition({4, 4, 0});
    // Of the 8 steps that 4 units need, one was made in the call and seven are made here; the
    // eighth frame raises the event.
    Steps(8, QUARTER);
    EXPECT_EQ(finished.Count(), 1);
    EXPECT_EQ(Pos(nav), (Vec3{4, 0, 0}));
}

TEST_F(RouteTest, TheWalkUsesWorldPositions) {
    Engine::GameObject* moved = World().CreateObject("Chunk");
    moved->SetPosition({100, 0, 0});
    PathRoute* route = MakeRoute({{{0, 0, 0}}, {{0, 0, 0}}}, moved);
    // MakeRoute placed the points at the world origin. Setting local positions moves them under
    // the parent, to (100, 0, 0) and (100, 0, 2), so a walk on local positions would end up near x
    // = 0.
    route->Owner().GetChild(1)->SetLocalPosition({0, 0, 2});
    route->Owner().GetChild(0)->SetLocalPosition({0, 0, 0});
    Navigator* nav = MakeCharacter(2);
    Step(QUARTER);
    nav->NavigatePath(route);
    EXPECT_EQ(Pos(nav), (Vec3{100, 0, 0.5f}));
}

// ---- Animator states and errors ----

TEST_F(RouteTest, TheCharacterBouncesOnLandingAndIsHappyWhenTheLevelIsComplete) {
    Navigator* nav = MakeCharacter();
    Step();
    nav->PlayBounceAnim();
    EXPECT_EQ(PlayedState(), "PlayerBounce");
    GameplayEvents::SendLevelCompleteEvent();
    EXPECT_EQ(PlayedState(), "PlayerHappy");
    World().Destroy(&nav->Owner());
    // The step lets the destruction take effect before the event is sent again.
    Step();
    GameplayEvents::SendLevelCompleteEvent(); // a destroyed character is no longer called
    // Count gives the listeners left on the event, not how often it was raised: it was sent twice
    // and the result is 0.
    EXPECT_EQ(GameplayEvents::LevelComplete.Count(), 0u);
}

TEST_F(RouteTest, ACharacterWithoutAnAnimatorLogsAndStillFinishesItsRoute) {
    // A single point makes the route finish inside the call, so the missing animator is met right
    // there.
    PathRoute* route = MakeRoute({{{0, 0, 0}}});
    Navigator* nav = MakeCharacter(2, false);
    Step();
    // The capture starts after the first step, so the error found below comes from the call and
    // not from start-up.
    Engine::LogCapture log;
    EventCounter finished(GameplayEvents::RoutingFinished);
    nav->NavigatePath(route);
    EXPECT_EQ(finished.Count(), 1);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "PlayerPulse"));
}

TEST_F(RouteTest, NoRouteOrAnUnusableSpeedIsRefused) {
    PathRoute* route = MakeRoute({{{0, 0, 0}}, {{1, 0, 0}}});
    Navigator* nav = MakeCharacter(0);
    Step();
    EXPECT_THROW(nav->NavigatePath(nullptr), std::invalid_argument);
    // A segment lasts its length divided by the speed, so a speed of 0 gives no finite time and a
    // negative one a time below zero.
    EXPECT_THROW(nav->NavigatePath(route), std::invalid_argument);
    nav->m_speed = -1;
    EXPECT_THROW(nav->NavigatePath(route), std::invalid_argument);
    // A refused call leaves no trace: the route is not stored, unlike an accepted route without
    // points, which is.
    EXPECT_EQ(nav->m_currentRoute.Get(), nullptr);
}

} // namespace
} // namespace PuzzleTest
