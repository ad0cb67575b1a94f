/*
 * Checks small gameplay helpers: range mapping, the letterboxed camera, pointer and canvas
 * coordinates, component lookup up the hierarchy, timed destruction and trigger events. The tests
 * that need a scene share a fixture that registers the types and holds a fresh world; they build
 * objects, let world.Step run the components, then read the result back. Screen size, pointer and
 * random state are set through static calls, so the tests that depend on them set them first.
 */
#include "gameplay/utils/CameraAutoFit.h"
#include "gameplay/utils/CanvasPositioningExtensions.h"
#include "gameplay/utils/InputExtension.h"
#include "gameplay/utils/KillMePlease.h"
#include "gameplay/utils/MathHelper.h"
#include "gameplay/utils/SceneObjectExtensions.h"
#include "gameplay/utils/TriggerEnterRelay.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "game/SystemTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Engine::Vec3;

void ExpectVecWithin(const Vec3& actual, const Vec3& expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// Counts the calls a configured event list makes on it.
class Bell : public Engine::Component {
public:
    void Ring() { ++m_rings; }
    int m_rings = 0;
    static void Describe(Engine::Fields<Bell>& f) { f.Method("Ring", &Bell::Ring); }
};

class HelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vantage::RegisterSystemTypes();
        // The relay's event list finds the component by this name, so the two strings have to stay
        // the same.
        Engine::TypeRegistry::Global().RegisterComponent<Bell>("HelpersTest.Bell");
    }
    Engine::World world;
};

TEST(MathHelperTest, MapFloat) {
    struct Case {
        float value, inMin, inMax, outMin, outMax, unclamped, clamped;
    };
    for (Case c :
         {Case{5, 0, 10, 0, 100, 50, 50}, Case{15, 0, 10, 0, 100, 150, 100}, Case{-5, 0, 10, 0, 100, -50, 0},
          Case{2, 0, 4, 10, 20, 15, 15},
          // A reversed output range: every value comes out as outMin or outMax.
          Case{0.25f, 0, 1, 1, 0, 0.75f, 1}, Case{2, 0, 1, 1, 0, -1, 1}, Case{-1, 0, 1, 1, 0, 2, 0}}) {
        // The share of the input range is laid onto the output range: 2 on 0..4 is half way, so
        // 10..20 gives 15.
        EXPECT_FLOAT_EQ(MathHelper::MapFloatUnclamped(c.value, c.inMin, c.inMax, c.outMin, c.outMax),
                        c.unclamped);
        // The limit outMin is tested first. On the range 1..0, 0.75 is below 1 and becomes 1,
        // while 2 is not below 1 but is above 0 and becomes 0.
        EXPECT_FLOAT_EQ(MathHelper::MapFloatClamped(c.value, c.inMin, c.inMax, c.outMin, c.outMax), c.clamped)
            << "value " << c.value << " onto " << c.outMin << ".." << c.outMax;
    }
}

TEST_F(HelpersTest, CameraAutoFitLetterboxes) {
    struct Case {
        int width, height;
        Engine::Rect expected;
    };
    // Screen aspect over target aspect. Above 1 the screen is too wide and the viewport narrows to
    // 1 / a1; below 1 it is too tall and the height shrinks to a2. Half of what is left over goes
    // on either side.
    const float a1 = (1080.0f / 1920.0f) / GVGameplay::CameraAutoFit::TARGET_ASPECT;
    const float a2 = (1080.0f / 2340.0f) / GVGameplay::CameraAutoFit::TARGET_ASPECT;
    for (Case c :
         {Case{1080, 1920, {(1 - 1 / a1) / 2, 0, 1 / a1, 1}}, Case{1080, 2340, {0, (1 - a2) / 2, 1, a2}}}) {
        Engine::Screen::SetSize(c.width, c.height);
        auto* cam = world.CreateObject("Camera")->AddComponent<Engine::Camera>();
        cam->Owner().AddComponent<GVGameplay::CameraAutoFit>();
        world.Step(1.0 / 60);
        const Engine::Rect r = cam->ViewportRect();
        EXPECT_NEAR(r.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(r.width, c.expected.width, 1e-6f);
        EXPECT_NEAR(r.height, c.expected.height, 1e-6f);
    }
    // The 1080 x 1920 case in figures: narrow side bands.
    EXPECT_NEAR(a1, 1.00273f, 1e-5f);
    EXPECT_NEAR(1 / a1, 0.99728f, 1e-5f);
    EXPECT_NEAR((1 - 1 / a1) / 2, 0.00136f, 1e-5f);

    Engine::LogCapture log;
    world.CreateObject("NoCamera")->AddComponent<GVGameplay::CameraAutoFit>();
    world.Step(1.0 / 60);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "NoCamera"));
}

// Both axes are divided by the screen's width, so y passes 1 on a portrait screen: 1920 / 1080 =
// 1.778.
TEST_F(HelpersTest, UnescaledMousePositionIsMeasuredInScreenWidths) {
    Engine::Screen::SetSize(1080, 1920);
    Engine::Input::State().SetPointer({1080, 1920});
    world.Step(1.0 / 60);
    const Engine::Vec2 p = InputExtension::unescaledMousePosition();
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_NEAR(p.y, 1.778f, 1e-3f);
}

TEST_F(HelpersTest, CanvasPositions) {
    Engine::Screen::SetSize(1080, 1920);
    auto* canvasObject = world.CreateObject("Canvas");
    auto* canvas = canvasObject->AddComponent<Engine::Canvas>();
    world.Step(1.0 / 60);
    const Engine::Vec2 size = canvas->Size();
    ASSERT_GT(size.x, 0);
    // Canvas positions count from the centre: (0.75 - 0.5, 0.25 - 0.5) times the size, with the
    // depth of 7 dropped.
    ExpectVecWithin(CanvasPositioningExtensions::ViewportToCanvasPosition(*canvas, {0.75f, 0.25f, 7}),
                    {0.25f * size.x, -0.25f * size.y, 0});
    ExpectVecWithin(CanvasPositioningExtensions::ScreenToCanvasPosition(*canvas, {1080, 0, 0}),
                    {0.5f * size.x, -0.5f * size.y, 0});

    // These two come before the main camera is made: with no camera given and none to fall back
    // on, the helpers throw.
    EXPECT_THROW(CanvasPositioningExtensions::WorldToCanvasPosition(*canvas, {0, 0, 10}), std::logic_error);
    EXPECT_THROW(CanvasPositioningExtensions::GetRandomVisableWorldPoint(3), std::logic_error);

    auto* camObject = world.CreateObject("Main Camera");
    camObject->SetTag("MainCamera");
    auto* cam = camObject->AddComponent<Engine::Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(5);
    // Straight ahead of the main camera is the canvas centre; a given camera is used instead of it.
    ExpectVecWithin(CanvasPositioningExtensions::WorldToCanvasPosition(*canvas, {0, 0, 10}), {0, 0, 0});
    auto* side = world.CreateObject("Side")->AddComponent<Engine::Camera>();
    side->SetOrthographic(true);
    // The point is 5 units above this camera. With a half-height of 5, the default size, it lies
    // on the top edge of the view, half a canvas above the centre.
    side->Owner().SetPosition({0, -5, 0});
    ExpectVecWithin(CanvasPositioningExtensions::WorldToCanvasPosition(*canvas, {0, 0, 10}, side),
                    {0, 0.5f * size.y, 0});

    Engine::Random::InitState(7);
    // Half the visible width in world units: 5 * 1080 / 1920 = 2.8125.
    const float halfWidth = 5.0f * 1080.0f / 1920.0f;
    for (int i = 0; i < 20; ++i) {
        const Vec3 p = CanvasPositioningExtensions::GetRandomVisableWorldPoint(3);
        EXPECT_FLOAT_EQ(p.z, 3.0f);
        EXPECT_LE(std::fabs(p.x), halfWidth + 1e-3f);
        EXPECT_LE(std::fabs(p.y), 5.0f + 1e-3f);
    }
}

TEST_F(HelpersTest, ComponentInSelfOrFirstParent) {
    auto* root = world.CreateObject("Root");
    auto* mid = world.CreateObject("Mid", root);
    auto* leaf = world.CreateObject("Leaf", mid);
    auto* rootSprite = root->AddComponent<Engine::SpriteRenderer>();
    using GVCore::Extensions::SceneObjectExtensions;
    // Mid has no sprite, so the search goes past it to Root. A sprite on the leaf itself wins, and
    // no match up to the root gives null.
    EXPECT_EQ(SceneObjectExtensions::GetComponentInSelfOrFirstParent<Engine::SpriteRenderer>(*leaf),
              rootSprite);
    auto* leafSprite = leaf->AddComponent<Engine::SpriteRenderer>();
    EXPECT_EQ(SceneObjectExtensions::GetComponentInSelfOrFirstParent<Engine::SpriteRenderer>(*leaf),
              leafSprite);
    EXPECT_EQ(SceneObjectExtensions::GetComponentInSelfOrFirstParent<Engine::Camera>(*leaf), nullptr);
}

TEST_F(HelpersTest, KillMePleaseDestroysItsObjectAfterItsTime) {
    auto* go = world.CreateObject("Doomed");
    // Switched off during setup, so that m_killTime is in place before the component starts.
    go->SetActive(false);
    go->AddComponent<GVGameplay::KillMePlease>()->m_killTime = 0.5f;
    Engine::Ref<Engine::GameObject> ref(go);
    go->SetActive(true);
    world.Step(0.25);
    EXPECT_NE(ref, nullptr);
    world.Step(0.25);
    // 0.25 + 0.25 reaches the kill time exactly. The Ref compares equal to null once its object is
    // destroyed, which a plain pointer could not show.
    EXPECT_EQ(ref, nullptr);
}

TEST_F(HelpersTest, TriggerEnterRelayInvokesItsEventsOnEveryEntry) {
    auto* bellObject = world.CreateObject("Bell");
    auto* bell = bellObject->AddComponent<Bell>();
    struct Case {
        bool twoD;
    };
    // Runs on through both cases because they share the bell. Two events per entry and two entries
    // per case make 4, then 8.
    int expected = 0;
    for (Case c : {Case{false}, Case{true}}) {
        auto* zone = world.CreateObject(c.twoD ? "Zone2D" : "Zone");
        if (c.twoD)
            zone->AddComponent<Engine::BoxTrigger2D>();
        else
            zone->AddComponent<Engine::BoxTrigger>();
        auto* relay = zone->AddComponent<GVGameplay::TriggerEnterRelay>();
        relay->m_events.push_back({Engine::Ref<Engine::GameObject>(bellObject), "HelpersTest.Bell", "Ring"});
        relay->m_events.push_back({Engine::Ref<Engine::GameObject>(bellObject), "", "Ring"});

        auto* body = world.CreateObject("Body");
        // Starts outside the zone, so that the later move to the origin counts as an entry.
        body->SetPosition({20, 0, 0});
        if (c.twoD)
            body->AddComponent<Engine::Rigidbody2D>()->m_isKinematic = true;
        else
            body->AddComponent<Engine::Rigidbody>();
        world.Step(0.05);
        EXPECT_EQ(bell->m_rings, expected);
        body->SetPosition({0, 0, 0}); // enters
        world.Step(0.05);
        expected += 2;
        EXPECT_EQ(bell->m_rings, expected) << (c.twoD ? "2-D" : "3-D");
        world.Step(0.05); // still inside: no new entry
        EXPECT_EQ(bell->m_rings, expected);
        body->SetPosition({20, 0, 0}); // leaves and comes back: a second entry
        world.Step(0.05);
        body->SetPosition({0, 0, 0});
        world.Step(0.05);
        expected += 2;
        EXPECT_EQ(bell->m_rings, expected);
        // The old pair is removed so that only the next case's zone can ring the shared bell.
        world.Destroy(zone);
        world.Destroy(body);
        world.Step(0.05);
    }
}

} // namespace
