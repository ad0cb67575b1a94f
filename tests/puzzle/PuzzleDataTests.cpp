// A small level read from data files: the puzzle's components by their registered names, enumeration
// names, curves, references and material and palette assets, and how the pieces come up together.
#include "tests/support/PuzzleFixture.h"

#include "engine/math/Quat.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "puzzle/Cube.h"
#include "puzzle/PathPoint.h"
#include "puzzle/PathRoute.h"
#include "puzzle/PathRoutes.h"
#include "puzzle/PlayerRotator.h"
#include "puzzle/ProjectPaletteManager.h"

namespace PuzzleTest {

using namespace TestSupport;
namespace {

// Loads one scene from data files and checks it at two moments: right after loading, for the
// values the components hold, and after frames have run, for what the components made of them.
// Both tests call Load first and then reach the scene's objects by name through Find. The base
// fixture builds the world from AssetsRoot, so the expected names and numbers must be kept in step
// with the data in that folder.
class PuzzleDataTest : public PuzzleFixture {
protected:
    std::string AssetsRoot() const override {
        return std::string(VANTAGE_SOURCE_DIR) + "/tests/fixtures/puzzle";
    }

    // The disabled game manager is created before the scene, so it is already there when the
    // scene's route set registers itself. The second test reads that registration back through
    // m_gm.
    void Load() {
        m_gm = IdleGameManager();
        World().LoadSceneNow("PuzzleLevel");
    }
    // Inactive objects are found too. A missing object fails the test here under its name, but a
    // missing component just gives null, so a caller that needs the component has to check the
    // result.
    template <class T> T* Find(const char* object) {
        Engine::GameObject* o = World().FindObject(object, true);
        EXPECT_NE(o, nullptr) << object;
        return o ? o->GetComponent<T>() : nullptr;
    }
    GameManager* m_gm = nullptr;
};

TEST_F(PuzzleDataTest, TheAuthoredFieldsAreRead) {
    Load();
    auto* rotator = Find<PlayerRotator>("Level");
    ASSERT_NE(rotator, nullptr);
    EXPECT_EQ(rotator->m_alignedEulers, (std::vector<Engine::Vec3>{{0, 0, 0}, {0, 90, 0}}));
    EXPECT_EQ(rotator->m_rotatingParentRB.Get(), Find<Engine::Rigidbody>("Level"));
    EXPECT_EQ(rotator->m_startAngle, (Engine::Vec3{-20, 40, 0}));
    EXPECT_EQ(rotator->m_acceptableRange, 4);
    EXPECT_EQ(rotator->m_snapToStartCurve, Engine::Curve::FromName("easeInOut"));
    EXPECT_EQ(rotator->m_cameraYClamp, 120);
    EXPECT_TRUE(rotator->m_TutorialLevel());

    auto* cube = Find<Cube>("Cube");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->m_type, Cube::Indexes::GOAL);
    EXPECT_EQ(cube->m_rotation, Cube::Rotation::DOWN);
    EXPECT_EQ(cube->m_color1, Cube::Color::GREEN);
    EXPECT_EQ(cube->m_color2, Cube::Color::PURPLE);
    ASSERT_EQ(cube->m_colourMats.size(), 3u);
    EXPECT_EQ(cube->m_colourMats[1]->AssetPath(), "materials/Green");

    auto* p0 = Find<PathPoint>("P0");
    EXPECT_EQ(p0->m_parentCube.Get(), cube);
    EXPECT_TRUE(Find<PathPoint>("P1")->IsBreakPoint());

    auto* palettes = ProjectPaletteManager::Instance();
    ASSERT_NE(palettes, nullptr);
    // The count is a field of its own and not the length of the list: 5 here, against 8 entries
    // below.
    EXPECT_EQ(palettes->m_numPalettes, 5);
    ASSERT_EQ(palettes->m_palettes.size(), 8u);
    EXPECT_EQ(palettes->GetPalette(3)->background, Engine::Rgba(0.3f, 0, 0, 1));
}

TEST_F(PuzzleDataTest, TheLevelComesUpOnItsFirstFrame) {
    Load();
    // Recoloured when created, before the first frame.
    EXPECT_EQ(Find<Engine::Camera>("Camera")->BackgroundColor(), Engine::Rgba(0, 0, 0, 1));
    EXPECT_EQ(Find<Engine::SpriteRenderer>("Background")->Color(), Engine::Rgba(0, 0, 1, 1));
    Step();

    auto* cube = Find<Cube>("Cube");
    Engine::GameObject* shown = World().FindObject("Variant1", true);
    EXPECT_TRUE(shown->ActiveSelf());
    EXPECT_FALSE(World().FindObject("Variant0", true)->ActiveSelf());
    // Yaw 90 in the world when the cube started; the level has idly spun a little since.
    const float levelYaw = World().FindObject("Level")->EulerAngles().y;
    // Measuring against the level's own yaw takes the level's spin out of the result; the half
    // degree is tolerance.
    EXPECT_NEAR(shown->EulerAngles().y - levelYaw, 90.0f, 0.5f);
    const auto materials = shown->GetComponent<Engine::MeshRenderer>()->SharedMaterials();
    EXPECT_EQ(materials[1], cube->m_colourMats[1]);
    EXPECT_EQ(materials[2], cube->m_colourMats[2]);
    EXPECT_TRUE(cube->m_canFlash) << "a tutorial cube";

    auto* routes = Find<PathRoutes>("Routes");
    // The route set has registered itself with the manager although the manager is disabled.
    EXPECT_EQ(m_gm->CurrentRoutes(), routes);
    ASSERT_EQ(routes->Routes().size(), 2u);
    EXPECT_EQ(routes->Routes()[0]->Path().size(), 2u);
    EXPECT_EQ(routes->Routes()[1]->Path().size(), 2u);
    EXPECT_FALSE(World().FindObject("Marker")->GetComponent<Engine::MeshRenderer>()->Enabled());

    auto* rotator = Find<PlayerRotator>("Level");
    EXPECT_EQ(rotator->m_stageParticleSystem.Get(), World().FindObject("StageEffect", true));
    GameplayEvents::SendGameStartedEvent();
    // This reference is checked only once the game started event has been sent, the stage effect
    // before it.
    EXPECT_EQ(rotator->m_finishedParticleSystem.Get(), World().FindObject("GoalEffect", true));
    // 40 frames of 1/60 s are about 0.67 s. By then the level must have turned to its authored
    // start angle, (-20, 40, 0), and m_ready must be set.
    Steps(40);
    EXPECT_TRUE(rotator->m_ready);
    EXPECT_TRUE(
        Engine::ApproxEqual(World().FindObject("Level")->Rotation(), Engine::Quat::Euler(-20, 40, 0)));
}

} // namespace
} // namespace PuzzleTest
