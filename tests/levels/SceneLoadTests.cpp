// Every chunk scene loads additively into a running world and comes up without an error; each level is
// then played through: from its start (broken) it is turned into every stage's window, snaps, and the
// character walks that stage's route to the goal. The list of levels grows in difficulty.
#include "tests/support/LevelsFixture.h"

#include "engine/anim/Animator.h"
#include "engine/math/Quat.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "level/ChunkCamera.h"
#include "puzzle/Cube.h"
#include "puzzle/Navigator.h"
#include "puzzle/PathPoint.h"
#include "puzzle/PathRoute.h"
#include "puzzle/PathRoutes.h"
#include "puzzle/PlayerRotator.h"

#include <set>

namespace LevelsTest {

using namespace TestSupport;
namespace {

template <class T> T* Only(Engine::World& world) {
    const std::vector<T*> all = world.FindComponents<T>(true);
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? nullptr : all.front();
}

float AngleBetween(const Engine::Quat& a, const Engine::Quat& b) {
    return Engine::Quat::Angle(a, b);
}

class SceneLoadTest : public LevelsFixture, public ::testing::WithParamInterface<std::string> {
protected:
    // Loads the scene additively and runs its first frames.
    void Load() {
        Engine::World& world = MakeWorld();
        ASSERT_TRUE(world.LoadScene(GetParam(), Engine::LoadSceneMode::Additive));
        Steps(5);
        ASSERT_NE(world.FindScene(GetParam()), nullptr);
        m_rotator = Only<PlayerRotator>(world);
        ASSERT_NE(m_rotator, nullptr);
    }

    PlayerRotator* m_rotator = nullptr;
};

TEST_P(SceneLoadTest, LoadsAndRunsWithoutAnError) {
    Engine::LogCapture log;
    Load();
    Steps(30);
    for (const Engine::LogEntry& e : log.Entries())
        ADD_FAILURE() << "logged: " << e.text << " (" << e.context << ")";

    GameManager* game = GameManager::Instance();
    // The route set registered itself; the chunk camera became the screens' camera.
    ASSERT_NE(game->CurrentRoutes(), nullptr);
    EXPECT_EQ(game->CurrentRoutes()->Routes().size(), m_rotator->m_alignedEulers.size());
    ChunkCamera* chunkCamera = Only<ChunkCamera>(World());
    ASSERT_NE(chunkCamera, nullptr);
    EXPECT_EQ(game->m_canvas->WorldCamera(), chunkCamera->m_camera.Get());
    EXPECT_TRUE(chunkCamera->m_camera->Orthographic());
    // Before the game starts the content idles (spins slowly); the stage effect is found and off.
    EXPECT_FALSE(m_rotator->m_ready);
    ASSERT_NE(m_rotator->m_stageParticleSystem.Get(), nullptr);
    EXPECT_FALSE(m_rotator->m_stageParticleSystem->ActiveSelf());
    // Several cube types and two colours per cube, from the three colour materials.
    std::set<Cube::Indexes> kinds;
    for (Cube* cube : World().FindComponents<Cube>()) {
        kinds.insert(cube->m_type);
        EXPECT_EQ(cube->m_colourMats.size(), 3u);
        EXPECT_NE(cube->m_color1, cube->m_color2);
        EXPECT_EQ(cube->m_currentType, cube->m_type); // set up on its first frame
    }
    EXPECT_TRUE(kinds.count(Cube::Indexes::START));
    EXPECT_TRUE(kinds.count(Cube::Indexes::GOAL));
    EXPECT_GE(kinds.size(), 3u);
}

// Walks each route the moment its stage snaps, as the game flow controller does with the character.
class Walker {
public:
    Walker(Navigator& navigator, PathRoutes& routes) : m_navigator(&navigator), m_routes(&routes) {
        GameplayEvents::CameraAligned.Subscribe(this, &Walker::OnAligned);
    }
    ~Walker() { GameplayEvents::CameraAligned.Unsubscribe(this, &Walker::OnAligned); }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;
    void OnAligned() {
        m_navigator->NavigatePath(m_routes->Routes().at(static_cast<size_t>(m_next)).Get());
        ++m_next;
    }

private:
    Navigator* m_navigator;
    PathRoutes* m_routes;
    int m_next = 0;
};

TEST_P(SceneLoadTest, PlaysThroughEveryStage) {
    Engine::LogCapture log;
    Load();
    // The character: a walker with the three animator states. The test walks the routes itself, so the
    // idle game flow controller stays out of the walk.
    GameManager* game = GameManager::Instance();
    DetachGameFlow();
    auto controller = std::make_shared<Engine::AnimatorController>();
    for (std::string_view state : {Navigator::BOUNCE_ANIM, Navigator::PULSE_ANIM, Navigator::HAPPY_ANIM})
        controller->m_states.push_back(Engine::AnimatorState{std::string(state), nullptr, 1, false, ""});
    Engine::GameObject* player = World().CreateObject("Player");
    auto* animator = player->AddComponent<Engine::Animator>();
    animator->m_controller = controller;
    auto* navigator = player->AddComponent<Navigator>();
    navigator->m_animator = animator;
    navigator->m_speed = 30;
    Walker walker(*navigator, *game->CurrentRoutes());
    EventCounter aligned(GameplayEvents::CameraAligned);
    EventCounter walked(GameplayEvents::RoutingFinished);

    // The game starts: the content eases onto its start orientation, where the path is broken.
    GameplayEvents::SendGameStartedEvent();
    Steps(40);
    ASSERT_TRUE(m_rotator->m_ready);
    Engine::GameObject& content = m_rotator->Owner();
    EXPECT_LT(AngleBetween(content.Rotation(), Engine::Quat::Euler(m_rotator->m_startAngle)), 0.5f);
    Steps(60);
    EXPECT_EQ(aligned.Count(), 0) << "solved without a turn";

    Engine::Rigidbody& body = *m_rotator->m_rotatingParentRB;
    const int stages = static_cast<int>(m_rotator->m_alignedEulers.size());
    const float w = m_rotator->m_acceptableRange * 0.5f;
    for (int k = 0; k < stages; ++k) {
        SCOPED_TRACE("stage " + std::to_string(k + 1));
        // Turned into the window (inside on each free axis), at rest: it snaps onto the exact target.
        const Engine::Vec3 target = m_rotator->m_alignedEulers[static_cast<size_t>(k)];
        const Engine::Vec3 near = target + Engine::Vec3{m_rotator->m_lockXCompletely ? 0 : w,
                                                        m_rotator->m_lockYCompletely ? 0 : -w, 0};
        content.SetEulerAngles(near);
        body.SetAngularVelocity(Engine::Vec3::Zero());
        for (int f = 0; f < 60 && aligned.Count() == k; ++f)
            Steps(1);
        ASSERT_EQ(aligned.Count(), k + 1);
        EXPECT_LT(AngleBetween(content.Rotation(), Engine::Quat::Euler(target)), 0.01f);
        EXPECT_TRUE(m_rotator->m_stageParticleSystem->ActiveSelf());
        // The character walks the stage's route to its end.
        for (int f = 0; f < 600 && walked.Count() == k; ++f)
            Steps(1);
        ASSERT_EQ(walked.Count(), k + 1);
        const auto& path = game->CurrentRoutes()->Routes()[static_cast<size_t>(k)]->Path();
        EXPECT_LT(Engine::Vec3::Distance(player->Position(), path.back()->Owner().Position()), 1e-3f);
        EXPECT_EQ(m_rotator->m_currentStageNum, std::min(k + 1, stages - 1));
    }
    // The level completes: the goal effect comes on.
    GameplayEvents::SendLevelCompleteEvent();
    Steps(2);
    ASSERT_NE(m_rotator->m_finishedParticleSystem.Get(), nullptr);
    EXPECT_TRUE(m_rotator->m_finishedParticleSystem->ActiveSelf());
    for (const Engine::LogEntry& e : log.Entries())
        ADD_FAILURE() << "logged: " << e.text << " (" << e.context << ")";
}

INSTANTIATE_TEST_SUITE_P(Levels, SceneLoadTest, ::testing::ValuesIn(ChunkSceneNames()),
                         [](const auto& info) { return info.param; });

// The level list as the player meets it: two tutorial levels, then both axes; more stages and cubes
// and narrower windows towards the end.
class LevelListTest : public LevelsFixture {};

TEST_F(LevelListTest, DifficultyGrowsAlongTheList) {
    struct Facts {
        int stages;
        int cubes;
        float tolerance;
        bool lockX, lockY, tutorial;
    };
    std::vector<Facts> levels;
    for (const std::string& name : Chunks::SimpleLevels) {
        Engine::World& world = MakeWorld();
        world.LoadSceneNow(name);
        auto* r = world.FindComponent<PlayerRotator>();
        ASSERT_NE(r, nullptr) << name;
        levels.push_back({static_cast<int>(r->m_alignedEulers.size()),
                          static_cast<int>(world.FindComponents<Cube>().size()), r->m_acceptableRange,
                          r->m_lockXCompletely, r->m_lockYCompletely, r->m_TutorialLevel()});
    }
    // Level 0 turns left-right only, level 1 up-down only; both are tutorial levels, no other is.
    EXPECT_TRUE(levels[0].tutorial && levels[0].lockX && !levels[0].lockY);
    EXPECT_TRUE(levels[1].tutorial && levels[1].lockY && !levels[1].lockX);
    for (size_t i = 2; i < levels.size(); ++i)
        EXPECT_FALSE(levels[i].tutorial) << i;
    for (size_t i = 1; i < levels.size(); ++i)
        EXPECT_LE(levels[i].tolerance, levels[i - 1].tolerance) << "level " << i << " has a wider window";
    // Single stages first, three stages for the last ten levels.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(levels[i].stages, 1) << i;
    for (size_t i = 20; i < 30; ++i)
        EXPECT_EQ(levels[i].stages, 3) << i;
    EXPECT_LT(levels[0].cubes, 10);
    EXPECT_GE(levels[29].cubes, 30);
    EXPECT_LE(levels[29].tolerance, 2.0f);
}

} // namespace
} // namespace LevelsTest
