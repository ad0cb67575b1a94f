// Framing: on every phone shape, each stage of every shipped level stays inside the safe area while it
// is turned within its clamps, and fills it reasonably. The cubes are projected through the level's
// camera after the level's StageCamera has framed the stage; nothing is drawn.
#include "engine/assets/Json.h"
#include "tests/support/LevelsFixture.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/SystemStatics.h"
#include "level/ChunkCamera.h"
#include "puzzle/PlayerRotator.h"
#include "puzzle/StageCamera.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace LevelsTest {

using namespace TestSupport;
namespace {

class FramingTest : public LevelsFixture {
protected:
    struct Loaded {
        PlayerRotator* rotator = nullptr;
        Engine::Camera* camera = nullptr;
    };
    Loaded Load(Engine::World& world, const std::string& scene) {
        Engine::Scene& s = world.LoadSceneNow(scene);
        Loaded l;
        for (Engine::GameObject* root : s.Roots()) {
            if (!l.rotator)
                l.rotator = root->GetComponentInChildren<PlayerRotator>();
            if (ChunkCamera* c = root->GetComponentInChildren<ChunkCamera>(); c && !l.camera)
                l.camera = c->Owner().GetComponent<Engine::Camera>();
        }
        EXPECT_TRUE(l.rotator && l.camera) << scene;
        return l;
    }
};

TEST_F(FramingTest, EveryStageOfEveryShippedLevelFitsEveryPhoneShape) {
    std::printf("least fill per level (largest projected size of the cluster during a stage's turn, share of "
                "the safe area's smaller side; at least %.0f%%)\n",
                100 * LevelCheck::FILL_SHARE);
    std::printf("%-6s %-8s", "level", "scene");
    for (const LevelCheck::ScreenShape& shape : LevelCheck::PHONE_SHAPES)
        std::printf(" %7s", shape.name);
    std::printf("\n");
    for (size_t n = 0; n < Chunks::SimpleLevels.size(); ++n) {
        const std::string& scene = Chunks::SimpleLevels[n];
        Engine::World& world = MakeWorld();
        const Loaded level = Load(world, scene);
        ASSERT_TRUE(level.rotator && level.camera);
        std::printf("%-6zu %-8s", n + 1, scene.c_str());
        for (const LevelCheck::ScreenShape& shape : LevelCheck::PHONE_SHAPES) {
            float least = 1e9f;
            for (int k = 0; k < static_cast<int>(level.rotator->m_alignedEulers.size()); ++k) {
                const LevelCheck::Framing f =
                    LevelCheck::CheckFraming(world, *level.rotator, *level.camera, k, shape);
                EXPECT_FALSE(f.problem)
                    << "level " << n + 1 << " (" << scene << "): " << f.problem.value_or("");
                least = std::min(least, f.fill);
            }
            std::printf(" %6.0f%%", 100 * least);
        }
        std::printf("\n");
        Vantage::ResetSystemStaticsForTests();
    }
}

// The fault the check is there for: the cameras as authored, unframed, cut the levels off at the edge.
TEST_F(FramingTest, TheAuthoredCameraOfLevel6CutsItsSecondStageOff) {
    Engine::World& world = MakeWorld();
    const Loaded level = Load(world, Chunks::SimpleLevels[5]);
    ASSERT_TRUE(level.rotator && level.camera);
    ASSERT_EQ(level.rotator->m_alignedEulers.size(), 2u);
    const LevelCheck::Framing unframed =
        LevelCheck::CheckFraming(world, *level.rotator, *level.camera, 1, LevelCheck::PHONE_SHAPES[0], false);
    ASSERT_TRUE(unframed.problem);
    EXPECT_NE(unframed.problem->find("9:16, stage 2: the walkway leaves the safe area"), std::string::npos)
        << *unframed.problem;
    EXPECT_FALSE(
        LevelCheck::CheckFraming(world, *level.rotator, *level.camera, 1, LevelCheck::PHONE_SHAPES[0])
            .problem);
}

// A cluster too small beside its own turn: framed to stay whole, it cannot fill the screen, and the
// checker says so for every phone shape.
TEST_F(FramingTest, TheCheckerReportsALevelThatDoesNotFill) {
    std::ifstream in(std::string(VANTAGE_SOURCE_DIR) + "/tests/fixtures/levels/unfilled.scene.json");
    ASSERT_TRUE(in) << "fixture missing";
    Engine::World& world = MakeWorld();
    world.Assets().AddSceneDocument("Unfilled", Engine::Json::parse(in));
    const LevelCheck::SceneReport report = LevelCheck::CheckScene(world, "Unfilled");
    ASSERT_EQ(report.problems.size(), std::size(LevelCheck::PHONE_SHAPES)) << report.Line();
    for (size_t i = 0; i < report.problems.size(); ++i)
        EXPECT_EQ(report.problems[i].rfind(std::string(LevelCheck::PHONE_SHAPES[i].name) +
                                               ", stage 1: the cluster fills only ",
                                           0),
                  0u)
            << report.problems[i];
    EXPECT_LT(report.leastFill, LevelCheck::FILL_SHARE);
}

// The camera moves to the next stage's framing smoothly: no jump in a frame, there within a second;
// the view direction never changes.
TEST_F(FramingTest, TheCameraEasesToTheNextStage) {
    Engine::World& world = MakeWorld();
    const Loaded level = Load(world, Chunks::SimpleLevels[5]);
    ASSERT_TRUE(level.rotator && level.camera);
    StageCamera* framer = level.camera->Owner().AddComponent<StageCamera>();
    const Engine::Quat view = level.camera->Owner().Rotation();
    ASSERT_EQ(framer->FramedStage(), 0);
    const StageFraming::Shot from = StageFraming::CurrentShot(*level.rotator, *level.camera);
    const StageFraming::Shot to = framer->WantedShot(1);
    const float distance = std::abs(to.orthographicSize - from.orthographicSize) +
                           (to.pivotInView - from.pivotInView).Magnitude();
    ASSERT_GT(distance, 0.5f) << "the two stages of level 6 should be framed differently";

    level.rotator->m_currentStageNum = 1;
    float before = distance;
    for (int frame = 1; frame <= 60; ++frame) {
        Steps(1);
        const StageFraming::Shot now = StageFraming::CurrentShot(*level.rotator, *level.camera);
        const float left = std::abs(to.orthographicSize - now.orthographicSize) +
                           (to.pivotInView - now.pivotInView).Magnitude();
        EXPECT_LE(left, before + 1e-4f) << "frame " << frame;
        EXPECT_GE(before - left, -1e-4f);
        EXPECT_LE(before - left, 0.2f * distance) << "a jump at frame " << frame;
        before = left;
        EXPECT_LT(Engine::Quat::Angle(view, level.camera->Owner().Rotation()), 1e-3f);
    }
    EXPECT_LT(before, 0.01f * distance);
}

} // namespace
} // namespace LevelsTest
