// Framing: on every phone shape, each stage of every shipped level stays inside the safe area while it
// is turned within its clamps, and fills it reasonably. The cubes are projected through the level's
// camera after the level's StageCamera has framed the stage; nothing is drawn.
#include "engine/assets/Json.h"
#include "tests/support/LevelsFixture.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/input/Input.h"
#include "engine/platform/StaticResets.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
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

// Framed for the stage being played, the first stages of levels 11 and 15 (once 25-30 % of the
// width, the character about 6 px on a 420 px screen) fill at least the checker's share on every
// phone shape, and the character is at least a thirtieth of the width.
TEST_F(FramingTest, TheFirstStagesOfLevels11And15FillTheScreen) {
    for (size_t index : {10u, 14u}) {
        Engine::World& world = MakeWorld();
        const Loaded level = Load(world, Chunks::SimpleLevels[index]);
        ASSERT_TRUE(level.rotator && level.camera);
        for (const LevelCheck::ScreenShape& shape : LevelCheck::PHONE_SHAPES) {
            const LevelCheck::Framing framed =
                LevelCheck::CheckFraming(world, *level.rotator, *level.camera, 0, shape);
            EXPECT_FALSE(framed.problem) << *framed.problem;
            EXPECT_GE(framed.fill, LevelCheck::FILL_SHARE) << index + 1 << " " << shape.name;
            EXPECT_GE(framed.character, LevelCheck::CHARACTER_SHARE) << index + 1 << " " << shape.name;
        }
    }
}

// A camera that leaves a stage's walkway small is reported on every phone shape; framed for the
// stage, the same level passes.
TEST_F(FramingTest, TheCheckerReportsAWalkwayThatDoesNotFill) {
    std::ifstream in(std::string(VANTAGE_SOURCE_DIR) + "/tests/fixtures/levels/unfilled.scene.json");
    ASSERT_TRUE(in) << "fixture missing";
    Engine::World& world = MakeWorld();
    world.Assets().AddSceneDocument("Unfilled", Engine::Json::parse(in));
    const Loaded level = Load(world, "Unfilled");
    ASSERT_TRUE(level.rotator && level.camera);
    for (const LevelCheck::ScreenShape& shape : LevelCheck::PHONE_SHAPES) {
        // The authored camera shows three times as much as it should.
        level.camera->SetOrthographicSize(
            3 * StageFraming::FitStage(
                    StageFraming::ViewOfStage(*level.rotator, *level.camera, 0), shape.width, shape.height,
                    Engine::Rect{0, shape.safeBottom, static_cast<float>(shape.width),
                                 static_cast<float>(shape.height) - shape.safeBottom - shape.safeTop})
                    .orthographicSize);
        const LevelCheck::Framing unframed =
            LevelCheck::CheckFraming(world, *level.rotator, *level.camera, 0, shape, false);
        ASSERT_TRUE(unframed.problem) << shape.name;
        EXPECT_EQ(unframed.problem->rfind(std::string(shape.name) + ", stage 1: the walkway fills only ", 0),
                  0u)
            << *unframed.problem;
        EXPECT_LT(unframed.fill, LevelCheck::FILL_SHARE);
        const LevelCheck::Framing framed =
            LevelCheck::CheckFraming(world, *level.rotator, *level.camera, 0, shape);
        EXPECT_FALSE(framed.problem) << *framed.problem;
    }
}

// The camera moves to the next stage's framing smoothly: no jump in a frame, there within a second;
// the view direction never changes.
TEST_F(FramingTest, TheCameraEasesToTheNextStage) {
    Engine::World& world = MakeWorld();
    const Loaded level = Load(world, Chunks::SimpleLevels[7]);
    ASSERT_TRUE(level.rotator && level.camera);
    StageCamera* framer = level.camera->Owner().AddComponent<StageCamera>();
    const Engine::Quat view = level.camera->Owner().Rotation();
    ASSERT_EQ(framer->FramedStage(), 0);
    const StageFraming::Shot from = StageFraming::CurrentShot(*level.rotator, *level.camera);
    const StageFraming::Shot to = framer->WantedShot(1);
    const float distance = std::abs(to.orthographicSize - from.orthographicSize) +
                           (to.pivotInView - from.pivotInView).Magnitude();
    ASSERT_GT(distance, 0.5f) << "the two stages of level 8 should be framed differently";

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
