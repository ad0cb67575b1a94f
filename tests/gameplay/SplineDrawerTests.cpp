/*
 * Checks the two components that turn a Spline into visible objects during a world step:
 * SplineDrawer samples the path into a line renderer, and SplinePlacer sets copies of a template
 * along it. Both put what they make under their own object, so the tests fill in the fields, step
 * the world and inspect the children. The fixture provides a straight path and two templates, one
 * with a line renderer and one without. Missing references are checked through the captured log.
 */
#include "engine/assets/Json.h"
#include "gameplay/motion/SplineDrawer.h"
#include "gameplay/motion/SplinePlacer.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/platform/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/World.h"
#include "game/SystemTypes.h"
#include "tests/support/Vectors.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <vector>

namespace {

using Engine::Vec3;
using GVGameplay::DirectionVector;
using GVGameplay::Spline;
using GVGameplay::SplineDrawer;
using GVGameplay::SplinePlacer;

using TestSupport::ExpectVec;

class SplineDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vantage::RegisterSystemTypes();
        // The width multiplier of 3 marks this template, so a test can tell that its settings
        // survived in the copy.
        world.Assets().AddTemplateDocument("Lines/Dotted", Engine::Json::parse(R"({"objects": [
            {"id": 1, "name": "Dotted", "components": [{"type": "LineRenderer", "fields": {"m_widthMultiplier": 3}}]}]})"));
        world.Assets().AddTemplateDocument("Props/Plain", Engine::Json::parse(R"({"objects": [
            {"id": 1, "name": "Plain"}]})"));
        // A straight path along x from 0 to 3 on an object at (0, 0, 5): GetPoint speaks world space.
        pathObject = world.CreateObject("Path");
        // The offset in z shows whether samples are in world space: a point taken in the path's
        // own space would have z = 0 instead of 5.
        pathObject->SetPosition({0, 0, 5});
        spline = pathObject->AddComponent<Spline>();
        spline->SetPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
        spline->SetInWorldSpace(true);
        // Called last, once the points and the space are set, so the distribution matches the
        // final path.
        spline->CalculateDistribution();
    }

    // Looks at direct children only and needs the exact name, so a template's copy is not mistaken
    // for the drawer's own "LineRender" line.
    std::vector<Engine::GameObject*> ChildrenNamed(Engine::GameObject& parent, const std::string& name) {
        std::vector<Engine::GameObject*> out;
        for (auto* c : parent.Children())
            if (c->Name() == name)
                out.push_back(c);
        return out;
    }

    Engine::World world;
    Engine::GameObject* pathObject = nullptr;
    Spline* spline = nullptr;
};

TEST_F(SplineDrawingTest, DrawerCreatesALineThroughTheSamples) {
    auto* go = world.CreateObject("Drawer");
    auto* drawer = go->AddComponent<SplineDrawer>();
    // The fields are set before the first step because the drawer does its work once, in that
    // step.
    drawer->m_spline = spline;
    // Accuracy 2 gives samples at t = 0, 0.5 and 1, so x is 0, 1.5 and 3 on this path of length 3.
    drawer->m_accuracy = 2;
    drawer->m_lineMat = std::make_shared<Engine::Material>();
    drawer->m_lineCurve = Engine::Curve::Linear(0, 1, 1, 0);
    world.Step(1.0 / 60);

    auto lines = ChildrenNamed(*go, "LineRender");
    ASSERT_EQ(lines.size(), 1u);
    auto* lr = lines[0]->GetComponent<Engine::LineRenderer>();
    ASSERT_NE(lr, nullptr);
    ASSERT_EQ(lr->PositionCount(), 3);
    ExpectVec(lr->GetPosition(0), {0, 0, 5});
    ExpectVec(lr->GetPosition(1), {1.5f, 0, 5});
    ExpectVec(lr->GetPosition(2), {3, 0, 5});
    EXPECT_EQ(lr->GetMaterial(), drawer->m_lineMat);
    EXPECT_EQ(lr->WidthCurve(), drawer->m_lineCurve);
    EXPECT_TRUE(lr->m_useWorldSpace);

    world.Step(1.0 / 60); // acts once
    EXPECT_EQ(go->ChildCount(), 1u);
}

TEST_F(SplineDrawingTest, SampleCounts) {
    // The count is the accuracy rounded down plus one, as both ends are sampled: 100 gives 101 and
    // 2.5 gives 3. Accuracy 0 leaves just the start, and -1 leaves no points.
    struct Case {
        float accuracy;
        int samples;
    };
    for (Case c : {Case{100, 101}, Case{2, 3}, Case{2.5f, 3}, Case{0, 1}, Case{-1, 0}}) {
        auto* drawer = world.CreateObject("Drawer")->AddComponent<SplineDrawer>();
        drawer->m_spline = spline;
        drawer->m_accuracy = c.accuracy;
        Engine::LineRenderer& lr = *world.CreateObject("Line")->AddComponent<Engine::LineRenderer>();
        // Called directly and without a world step, so only the sampling is measured and the
        // drawer makes no line of its own.
        drawer->AddPointsSpline(lr);
        EXPECT_EQ(lr.PositionCount(), c.samples) << "accuracy " << c.accuracy;
    }
}

TEST_F(SplineDrawingTest, DrawerWithATemplateFillsTheCopyOnly) {
    auto* go = world.CreateObject("Drawer");
    auto* drawer = go->AddComponent<SplineDrawer>();
    drawer->m_spline = spline;
    drawer->m_accuracy = 4;
    drawer->m_lineRenderTemplate = world.Assets().LoadTemplate("Lines/Dotted");
    // Set although a template is used, to show that it is not applied: the copy's material stays
    // null below. Only the points are filled in, five for accuracy 4.
    drawer->m_lineMat = std::make_shared<Engine::Material>();
    world.Step(1.0 / 60);
    ASSERT_EQ(go->ChildCount(), 1u);
    auto* lr = go->GetChild(0)->GetComponent<Engine::LineRenderer>();
    ASSERT_NE(lr, nullptr);
    EXPECT_EQ(lr->PositionCount(), 5);
    EXPECT_FLOAT_EQ(lr->WidthMultiplier(), 3.0f); // the template's own settings
    EXPECT_EQ(lr->GetMaterial(), nullptr);

    // A template without a line renderer gives no line and no fallback line.
    auto* other = world.CreateObject("Drawer2");
    auto* plain = other->AddComponent<SplineDrawer>();
    plain->m_spline = spline;
    plain->m_lineRenderTemplate = world.Assets().LoadTemplate("Props/Plain");
    world.Step(1.0 / 60);
    // The one child is the plain copy itself. It is made before the lack of a line renderer
    // matters, and it stays.
    EXPECT_EQ(other->ChildCount(), 1u);
    EXPECT_TRUE(ChildrenNamed(*other, "LineRender").empty());
}

TEST_F(SplineDrawingTest, MissingReferencesAreReportedAndNothingIsMade) {
    // Must exist before the step, since the errors are logged while the components run.
    Engine::LogCapture log;
    auto* d = world.CreateObject("LonelyDrawer");
    d->AddComponent<SplineDrawer>();
    auto* p = world.CreateObject("LonelyPlacer");
    p->AddComponent<SplinePlacer>();
    auto* q = world.CreateObject("EmptyPlacer");
    // Has a spline but nothing to spawn, so it gets past the first check and reports the second
    // one.
    q->AddComponent<SplinePlacer>()->m_spline = spline;
    world.Step(1.0 / 60);
    auto entries = log.Entries();
    // Matches type, text and context together. The context is the object's name, which ties each
    // error to the component that raised it.
    auto has = [&](const std::string& text, const std::string& context) {
        for (auto& e : entries)
            if (e.type == Engine::LogType::Error && e.text == text && e.context == context)
                return true;
        return false;
    };
    EXPECT_TRUE(has("Spline is null", "LonelyDrawer"));
    EXPECT_TRUE(has("Spline is null", "LonelyPlacer"));
    EXPECT_TRUE(has("Object to spawn on spline is null", "EmptyPlacer"));
    // The counts are unsigned, so the sum is 0 only if each of the three objects has no children.
    EXPECT_EQ(d->ChildCount() + p->ChildCount() + q->ChildCount(), 0u);
}

TEST_F(SplineDrawingTest, PlacerCopiesAtEvenParameters) {
    // Copies stand at t = i / density for as long as t is below 1. Density 2.5 gives 0, 0.4 and
    // 0.8, as 1.2 is past the end; density 3 gives three copies, with none at t = 1. Zero or
    // negative density gives none.
    struct Case {
        float density;
        std::vector<float> ts;
    };
    for (const Case& c : {Case{2.5f, {0, 0.4f, 0.8f}}, Case{3, {0, 1.f / 3, 2.f / 3}}, Case{1, {0}},
                          Case{0, {}}, Case{-2, {}}}) {
        Engine::LogCapture log;
        // A new object for each case keeps the child counts apart, although earlier placers remain
        // in the same world.
        auto* go = world.CreateObject("Placer");
        auto* placer = go->AddComponent<SplinePlacer>();
        placer->m_spline = spline;
        placer->m_density = c.density;
        placer->m_objectToSpawn = world.Assets().LoadTemplate("Props/Plain");
        world.Step(1.0 / 60);
        ASSERT_EQ(go->ChildCount(), c.ts.size()) << "density " << c.density;
        for (size_t i = 0; i < c.ts.size(); ++i) {
            ExpectVec(go->GetChild(i)->Position(), spline->GetPoint(c.ts[i]));
            // m_faceDirection is left unset here, so the copies keep the identity rotation.
            EXPECT_TRUE(Engine::ApproxEqual(go->GetChild(i)->Rotation(), Engine::Quat::Identity()));
        }
        // A density that yields no copies is accepted silently; it is not reported like a missing
        // reference.
        EXPECT_EQ(log.Count(Engine::LogType::Error), 0);
    }
}

TEST_F(SplineDrawingTest, PlacerTurnsCopiesAlongThePath) {
    // A path bending from +x towards +z, on its own object away from the origin, in local space and in
    // the object's world space.
    for (bool worldSpace : {false, true}) {
        SCOPED_TRACE(worldSpace ? "world space" : "local space");
        auto* go = world.CreateObject("Placer");
        auto* path = world.CreateObject("Path");
        // Moved and turned so that the two modes give different points. In both, the copies must
        // land where GetPoint says.
        path->SetPosition({5, 0, -3});
        path->SetEulerAngles({0, 30, 0});
        // Hides the fixture's straight spline of the same name; the checks below use this bent
        // one.
        auto* spline = path->AddComponent<Spline>();
        spline->SetPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {2, 0, 2}});
        spline->SetInWorldSpace(worldSpace);
        spline->CalculateDistribution();
        auto* placer = go->AddComponent<SplinePlacer>();
        placer->m_spline = spline;
        // Density 4 places copies at t = 0, 0.25, 0.5 and 0.75, the same values the loop below
        // computes.
        placer->m_density = 4;
        placer->m_faceDirection = true;
        placer->m_rotationDirection = DirectionVector::UP;
        placer->m_objectToSpawn = world.Assets().LoadTemplate("Props/Plain");
        world.Step(1.0 / 60);
        ASSERT_EQ(go->ChildCount(), 4u);
        // Each copy faces along the path where it stands.
        for (size_t i = 0; i < 4; ++i) {
            const float t = 0.25f * static_cast<float>(i);
            Engine::GameObject* copy = go->GetChild(i);
            ExpectVec(copy->Position(), spline->GetPoint(t));
            // Estimates the direction from points just before and after t. At t = 0 the lower one
            // is clamped to the start, which shortens the span but not the normalized result. As
            // an estimate, it needs the wider tolerance of 1e-2.
            const Vec3 along = spline->GetPoint(t + 1e-3f) - spline->GetPoint(std::max(t - 1e-3f, 0.0f));
            ExpectVec(copy->Forward(), along.Normalized(), 1e-2f);
            // The forward direction alone leaves the roll open, so this also rules out copies that
            // hang upside down.
            EXPECT_GT(copy->Up().y, 0.0f);
        }
    }
}

} // namespace
