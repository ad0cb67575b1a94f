/*
 * Checks the data side of rendering without drawing anything: camera mappings, material sharing,
 * line points, particle timing and loading from JSON. Cameras turn world points into viewport
 * points (0 to 1 across the view, with the distance in front as z) and on into pixels, using the
 * screen size that the fixture puts in the input state. Renderers hold shared material pointers
 * until one asks for a copy of its own. Assets must be added to the World before a scene that
 * names them is loaded.
 */
#include "engine/EngineTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Json.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace Engine;

namespace {

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEngineTypes();
        // A portrait screen, width / height = 0.5625, so swapping width and height shows up in the
        // results. The state is reached without an instance, so it is set again before each test.
        Input::State().SetScreenSize(1080, 1920);
    }
    // The angles are in degrees, and the camera keeps its default field of view and size unless
    // the test changes them.
    Camera* MakeCamera(Vec3 position, Vec3 euler, bool ortho) {
        GameObject* o = world.CreateObject("Camera");
        o->SetPosition(position);
        o->SetEulerAngles(euler);
        auto* c = o->AddComponent<Camera>();
        c->SetOrthographic(ortho);
        return c;
    }
    World world;
};

} // namespace

TEST_F(RenderTest, ViewportPointsOfKnownPlaces) {
    Camera* persp = MakeCamera({0, 0, -10}, {}, false);
    EXPECT_TRUE(ApproxEqual(persp->WorldToViewportPoint({0, 0, 0}), Vec3{0.5f, 0.5f, 10}));
    // The top edge of the view 10 in front: y = 10 · tan(30°).
    const float top = 10 * std::tan(30 * DEG2RAD);
    // Half the default vertical field of view is 30°, which puts the top edge at y ≈ 5.77.
    EXPECT_TRUE(ApproxEqual(persp->WorldToViewportPoint({0, top, 0}), Vec3{0.5f, 1, 10}));
    // The field of view is vertical, so the half width follows from the aspect: 5.77 · 0.5625 ≈
    // 3.25.
    EXPECT_TRUE(ApproxEqual(persp->WorldToViewportPoint({top * persp->Aspect(), 0, 0}), Vec3{1, 0.5f, 10}));
    // At depth 0 every viewport point is the camera's own position.
    EXPECT_TRUE(ApproxEqual(persp->ViewportToWorldPoint({0.2f, 0.9f, 0}), Vec3{0, 0, -10}));

    Camera* ortho = MakeCamera({0, 0, -10}, {}, true);
    // The orthographic size is half the height of the view, so y = 4 is the top edge. The z of 13
    // is the distance from the camera at -10 to the point at 3.
    ortho->SetOrthographicSize(4);
    EXPECT_TRUE(ApproxEqual(ortho->WorldToViewportPoint({0, 4, 3}), Vec3{0.5f, 1, 13}));
    // Depth 0 still spreads out over the view here, unlike in perspective: the lower left corner
    // is 4 · 0.5625 = 2.25 to the left and 4 down.
    EXPECT_TRUE(
        ApproxEqual(ortho->ViewportToWorldPoint({0, 0, 0}), Vec3{-4 * 1080.0f / 1920, -4, -10}, 1e-4f));
}

TEST_F(RenderTest, WorldViewportAndScreenPointsRoundTrip) {
    struct Case {
        bool ortho;
        Vec3 position, euler;
        Rect viewport;
    };
    // The later cases combine turned cameras with partial viewports, so an error in the rotation
    // or in the viewport's offset cannot cancel out unnoticed.
    const Case cases[] = {
        {false, {0, 0, -10}, {0, 0, 0}, {0, 0, 1, 1}},
        {false, {3, -2, 5}, {20, 130, 10}, {0, 0.1f, 1, 0.8f}},
        {true, {1, 2, 3}, {-30, 45, 0}, {0.25f, 0, 0.5f, 1}},
    };
    const Vec3 points[] = {{0, 0, 0}, {1.5f, -2, 4}, {-3, 5, 12}};
    for (const Case& c : cases) {
        Camera* cam = MakeCamera(c.position, c.euler, c.ortho);
        cam->SetViewportRect(c.viewport);
        for (const Vec3& p : points) {
            const Vec3 v = cam->WorldToViewportPoint(p);
            if (v.z <= 0)
                continue; // behind the camera
            EXPECT_TRUE(ApproxEqual(cam->ViewportToWorldPoint(v), p, 1e-3f)) << p << " via " << v;
            const Vec3 s = cam->WorldToScreenPoint(p);
            EXPECT_TRUE(ApproxEqual(cam->ScreenToWorldPoint(s), p, 1e-3f)) << p;
            // Pixel values run up to 1920, where float rounding is coarser, hence the wider
            // tolerance.
            EXPECT_TRUE(ApproxEqual(cam->ViewportToScreenPoint(v), s, 1e-2f));
            // The projection and view matrices agree: NDC = viewport · 2 − 1.
            const Vec3 ndc = (cam->ProjectionMatrix() * cam->ViewMatrix()).MultiplyPoint(p);
            // Viewport 0 to 1 corresponds to -1 to 1 here: v.x = 0.75 gives 0.5. Depth is left out
            // of the comparison because the viewport's z is a distance, not a projected depth.
            EXPECT_NEAR(ndc.x, v.x * 2 - 1, 1e-3);
            EXPECT_NEAR(ndc.y, v.y * 2 - 1, 1e-3);
        }
        // Removes the camera before the next case makes another. Its object stays behind without
        // it.
        world.DestroyComponent(cam);
    }
}

TEST_F(RenderTest, ViewportRectMapsToScreenPixels) {
    Camera* cam = MakeCamera({0, 0, -10}, {}, false);
    cam->SetViewportRect({0, 0.25f, 1, 0.5f});
    // The rectangle is in fractions of the screen: 0.25 · 1920 = 480 up from the bottom and 0.5 ·
    // 1920 = 960 high.
    EXPECT_EQ(cam->PixelRect(), (Rect{0, 480, 1080, 960}));
    // The aspect comes from the camera's own pixels, 1.125, not from the whole screen's 0.5625.
    EXPECT_FLOAT_EQ(cam->Aspect(), 1080.0f / 960);
    // The centre of the view is at 480 + 960 / 2 = 960, which happens to be the screen's centre
    // too.
    EXPECT_TRUE(ApproxEqual(cam->WorldToScreenPoint({0, 0, 0}), Vec3{540, 960, 10}));
    EXPECT_TRUE(ApproxEqual(cam->ViewportToScreenPoint({1, 1, 0}), Vec3{1080, 1440, 0}));
    // The setter takes the value, and the failure comes when the matrix is asked for: a zero angle
    // has a zero tangent to divide by.
    cam->SetFieldOfView(0);
    EXPECT_THROW(cam->ProjectionMatrix(), std::invalid_argument);
}

TEST_F(RenderTest, TheMainCameraIsTheFirstEnabledOneTaggedMainCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    // Made first but left untagged, so being the oldest camera is not enough to become the main
    // one.
    Camera* other = MakeCamera({}, {}, false);
    Camera* a = MakeCamera({}, {}, false);
    Camera* b = MakeCamera({}, {}, false);
    a->Owner().SetTag("MainCamera");
    b->Owner().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), a);
    a->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), b);
    // An inactive object rules its camera out just as disabling the camera does, both here and in
    // the list of cameras below.
    b->Owner().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    EXPECT_EQ(Camera::AllCameras(), (std::vector<Camera*>{other}));
}

TEST_F(RenderTest, PerRendererMaterialCopiesChangeOnlyTheirRenderer) {
    auto shared = std::make_shared<Material>();
    shared->SetColor({1, 0, 0, 1});
    auto* r1 = world.CreateObject("Cube1")->AddComponent<MeshRenderer>();
    auto* r2 = world.CreateObject("Cube2")->AddComponent<MeshRenderer>();
    r1->SetSharedMaterials({shared});
    // Passes on the same pointer, so both renderers now use one material object.
    r2->SetSharedMaterials(r1->SharedMaterials());
    EXPECT_EQ(r2->SharedMaterial(), shared);

    // Asking for the material is what makes the private copy. Code that means to read without
    // splitting off a copy should use SharedMaterial.
    auto own = r1->Material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(r1->Material(), own); // made once
    own->EnableKeyword("_EMISSION");
    own->SetColor("_EmissionColor", {0, 1, 0, 1});
    // Without a name the colour goes to "_Color", as the look-up by name below confirms.
    own->SetColor({0, 0, 1, 1});
    EXPECT_FALSE(shared->IsKeywordEnabled("_EMISSION"));
    EXPECT_FALSE(shared->HasProperty("_EmissionColor"));
    EXPECT_EQ(shared->Color(), (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(r2->SharedMaterial()->Color(), (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(own->GetColor("_EmissionColor"), (Rgba{0, 1, 0, 1}));
    EXPECT_EQ(own->GetColor("_Color"), (Rgba{0, 0, 1, 1}));

    // The list handed out is a copy: changing it changes nothing until it is assigned back.
    auto list = r2->SharedMaterials();
    auto other = std::make_shared<Material>();
    list[0] = other;
    EXPECT_EQ(r2->SharedMaterial(), shared);
    // Assigning the list back is what puts the other material in r2's slot.
    r2->SetSharedMaterials(list);
    EXPECT_EQ(r2->SharedMaterial(), other);
    // Shared materials change every renderer that uses them.
    auto* r3 = world.CreateObject("Cube3")->AddComponent<MeshRenderer>();
    r3->SetSharedMaterials({other});
    // r2 and r3 hold the same pointer, so one write is seen through both.
    other->SetColor({0.5f, 0.5f, 0.5f, 1});
    EXPECT_EQ(r3->SharedMaterial()->Color(), r2->SharedMaterial()->Color());

    own->DisableKeyword("_EMISSION");
    EXPECT_FALSE(own->IsKeywordEnabled("_EMISSION"));
    // A renderer with no object and no materials answers null instead of making an empty material.
    EXPECT_EQ((std::make_shared<MeshRenderer>()->Material()), nullptr);
}

TEST_F(RenderTest, LineRendererPoints) {
    auto* line = world.CreateObject("Line")->AddComponent<LineRenderer>();
    EXPECT_TRUE(line->m_useWorldSpace);
    // Points added by raising the count start at zero, as point 0 shows below. Valid indexes are
    // now 0 and 1.
    line->SetPositionCount(2);
    line->SetPosition(1, {1, 2, 3});
    EXPECT_EQ(line->GetPosition(1), (Vec3{1, 2, 3}));
    EXPECT_EQ(line->GetPosition(0), Vec3::Zero());
    EXPECT_THROW(line->SetPosition(2, {}), std::out_of_range);
    EXPECT_THROW(line->GetPosition(-1), std::out_of_range);
    EXPECT_THROW(line->SetPositionCount(-1), std::invalid_argument);
    line->SetWidthCurve(Curve::Linear(0, 1, 1, 0));
    line->SetWidthMultiplier(0.5f);
    // The curve falls from 1 to 0, so it gives 0.5 half way, and the multiplier halves that to
    // 0.25.
    EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 0.25f);
    line->m_useWorldSpace = false;
    line->Owner().SetPosition({10, 0, 0});
    // In local space the points move with the object: 10 + 1 = 11 on x.
    EXPECT_EQ(line->WorldPositions()[1], (Vec3{11, 2, 3}));
}

TEST_F(RenderTest, ParticleSystemsAreFoundWhenInactiveAndPlayWhenSwitchedOn) {
    GameObject* goal = world.CreateObject("Goal");
    GameObject* fx = world.CreateObject("Confetti", goal);
    // Switched off before the system is added, so the system has not yet had a moment to play.
    fx->SetActive(false);
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->m_loop = false;
    ps->m_duration = 0.1f;
    EXPECT_EQ(world.FindComponents<ParticleSystem>(true), (std::vector<ParticleSystem*>{ps}));
    EXPECT_TRUE(world.FindComponents<ParticleSystem>(false).empty());
    EXPECT_EQ(goal->GetComponentInChildren<ParticleSystem>(true), ps);
    EXPECT_FALSE(ps->IsPlaying());
    fx->SetActive(true);
    EXPECT_TRUE(ps->IsPlaying());
    // Half a second in all, well past the duration of 0.1 s.
    for (int i = 0; i < 10; ++i)
        world.Step(0.05);
    EXPECT_FALSE(ps->IsPlaying());    // not looping: over after its duration
    EXPECT_EQ(ps->EmittedCount(), 1); // 10 per second for 0.1 s
    fx->SetActive(false);
    // Switching the object on again restarts a system that had run out.
    fx->SetActive(true);
    EXPECT_TRUE(ps->IsPlaying());
}

TEST_F(RenderTest, RenderingDataLoadsFromDataFiles) {
    auto glow = std::make_shared<Material>();
    // Fills the material's colours through the same codec that reads fields from files. The
    // context carries the file and field names along with the asset database.
    FieldCodec<std::vector<NamedColor>>::Read(
        Json::parse(R"([{"m_name": "_EmissionColor", "m_value": [1, 1, 0, 1]}])"), glow->m_colors,
        LoadContext{"Glow.asset.json", "", 0, "m_colors", &world.Assets()});
    // Has to come before the scene loads, because the cube's m_materials entry finds the material
    // by this path.
    world.Assets().Add("materials/Glow", glow);
    world.Assets().AddSceneDocument("Level", Json::parse(R"({"objects": [
        {"id": 1, "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [
            {"type": "Camera", "fields": {"m_orthographic": true, "m_orthographicSize": 6, "m_clearFlags": "SolidColor",
                                          "m_backgroundColor": [0.1, 0.2, 0.3, 1], "m_viewportRect": [0, 0.1, 1, 0.8]}}]},
        {"id": 2, "name": "Cube", "components": [
            {"type": "MeshRenderer", "fields": {"m_mesh": "Cube", "m_materials": ["materials/Glow"]}}]},
        {"id": 3, "name": "Path", "components": [
            {"type": "LineRenderer", "fields": {"m_positions": [[0, 0, 0], [1, 1, 1]], "m_widthCurve": "linear"}}]},
        {"id": 4, "name": "Sun", "components": [{"type": "Light", "fields": {"m_type": "Point"}}]},
        {"id": 5, "name": "Sparks", "active": false, "components": [{"type": "ParticleSystem", "fields": {"m_rate": 5}}]},
        {"id": 6, "name": "Flag", "components": [{"type": "SpriteRenderer", "fields": {"m_color": [1, 0, 0, 1]}}]}
    ]})"));
    world.LoadSceneNow("Level");
    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->Orthographic());
    EXPECT_EQ(cam->ViewportRect(), (Rect{0, 0.1f, 1, 0.8f}));
    EXPECT_EQ(cam->BackgroundColor(), (Rgba{0.1f, 0.2f, 0.3f, 1}));
    auto* mr = world.FindObject("Cube")->GetComponent<MeshRenderer>();
    // Compares pointers: the renderer shares the registered material and did not load a copy of
    // it.
    EXPECT_EQ(mr->SharedMaterial(), glow);
    EXPECT_EQ(mr->SharedMaterial()->GetColor("_EmissionColor"), (Rgba{1, 1, 0, 1}));
    EXPECT_EQ(world.FindObject("Path")->GetComponent<LineRenderer>()->PositionCount(), 2);
    EXPECT_EQ(world.FindObject("Sun")->GetComponent<Light>()->m_type, LightType::Point);
    // Passing true includes inactive objects, and the file marks Sparks as inactive.
    EXPECT_EQ(world.FindComponents<ParticleSystem>(true).size(), 1u);
}
