// The life of a level driven through the game flow controller, over small fixture levels: J01 has two
// routes, J02 one. The puzzle's alignment and the screens' buttons are stood in for by calling the
// controller and raising CameraAligned, as those parts do.
#include "base/GameFlow.h"
#include "base/GameplayEvents.h"
#include "engine/anim/Animator.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "game/GameManager.h"
#include "game/GameProgressManager.h"
#include "game/SystemTypes.h"
#include "level/Chunk.h"
#include "level/ScenarioManager.h"
#include "puzzle/Navigator.h"
#include "puzzle/PathRoutes.h"
#include "tests/support/Events.h"
#include "tests/support/Files.h"
#include "tests/support/WorldFixture.h"
#include "ui/ScreenManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Engine::Vec3;
using GVGameplay::GameProgressManager;
using GVGameplay::ScenarioManager;

namespace {

void ExpectAt(const Vec3& actual, const Vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

} // namespace

class GameFlowTest : public TestSupport::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        CreateWorld(TestSupport::FixtureRoot("level"));
        m_events.Subscribe();
    }

    // The game scene arrives now; its first frame runs at the next Step.
    GameManager& Boot() {
        m_world->LoadSceneNow("FlowGame");
        GameManager* game = GameManager::Instance();
        EXPECT_NE(game, nullptr);
        EXPECT_FALSE(GameManager::isTemporaryInstance());
        return *game;
    }
    std::string TopScreen() const {
        UI::Screen* top = UI::ScreenManager::Instance()->GetCurrentScreen();
        return top ? top->Owner().Name() : "";
    }
    Engine::Camera* LevelCamera(const std::string& level) const {
        Engine::GameObject* root = m_world->FindObject(level);
        return root ? root->FindChild("Camera")->GetComponent<Engine::Camera>() : nullptr;
    }
    static std::string PlayerState(GameManager& game) {
        return game.Player()->m_animator->CurrentStateName();
    }
    // From the start screen to the player standing on the level's first point.
    void StartAndLand(GameManager& game) {
        game.CallStartGame();
        StepUntil([&] { return PlayerState(game) == "PlayerBounce"; });
    }
    // One stage: alignment, then the walk to the end of the route.
    void WalkNextRoute() {
        const int before = m_events.Count("RoutingFinished");
        GameplayEvents::SendCameraAligned();
        StepUntil([&] { return m_events.Count("RoutingFinished") > before; });
    }

    TestSupport::EventLog m_events;
};

TEST_F(GameFlowTest, FirstLevelWaitsForStartThenEachLevelFollowsThePrevious) {
    GameManager& game = Boot();
    EXPECT_EQ(game.m_LoadedLevel(), -1);

    // Boot: start screen pushed, level 0 requested, LevelLoaded with the number already set.
    Step();
    EXPECT_EQ(TopScreen(), "StartScreen (copy)");
    ASSERT_EQ(m_events.Count("LevelLoaded"), 1);
    EXPECT_EQ(m_events.Last("LevelLoaded").level, 0);
    EXPECT_EQ(ScenarioManager::Instance()->LoadedChunkNames().at(0), std::vector<std::string>{"J01"});

    // Loaded: the chunk's routes and camera are registered, the character exists but is hidden.
    Step();
    ASSERT_NE(game.CurrentRoutes(), nullptr);
    EXPECT_EQ(game.CurrentRoutes()->Routes().size(), 2u);
    Engine::Canvas* canvas = game.m_canvas.Get();
    EXPECT_EQ(canvas->WorldCamera(), LevelCamera("J01"));
    EXPECT_FLOAT_EQ(canvas->PlaneDistance(), 5.0f);
    EXPECT_FALSE(game.m_camera->ActiveSelf());
    ASSERT_NE(game.Player(), nullptr);
    Navigator* player = game.Player();
    EXPECT_FALSE(player->Owner().ActiveSelf());
    EXPECT_FALSE(game.FirstBoot());

    // First level of the run: nothing moves until the start screen calls CallStartGame.
    Step(120);
    EXPECT_EQ(m_events.Count("GameStarted"), 0);
    EXPECT_FALSE(player->Owner().ActiveSelf());

    // Intro: dropped from 30 units above the first point (0, 1, 0) over one second.
    game.CallStartGame();
    EXPECT_EQ(m_events.Count("GameStarted"), 1);
    EXPECT_TRUE(player->Owner().ActiveSelf());
    ExpectAt(player->Owner().Position(), {0, 1 + 30 * (1 - 1.0f / 60), 0}, "first intro step");
    Step(29);
    ExpectAt(player->Owner().Position(), {0, 1 + 30 * 0.5f, 0}, "half way");
    const int landing = StepUntil([&] { return PlayerState(game) == "PlayerBounce"; });
    EXPECT_GE(landing, 30);
    EXPECT_LE(landing, 32);
    ExpectAt(player->Owner().Position(), {0, 1, 0}, "landed");

    // Stage 0, then stage 1: the level completes on the second RoutingFinished only.
    WalkNextRoute();
    ExpectAt(player->Owner().Position(), {2, 1, 0}, "end of route 0");
    EXPECT_EQ(game.CurrentRoute(), 1);
    EXPECT_EQ(m_events.Count("LevelComplete"), 0);
    WalkNextRoute();
    ExpectAt(player->Owner().Position(), {2, 1, 3}, "end of route 1");
    ASSERT_EQ(m_events.Count("LevelComplete"), 1);
    EXPECT_EQ(m_store->GetInt("CurrentLevel", -1), 1);
    EXPECT_EQ(GameProgressManager::Level(), 1);
    EXPECT_EQ(PlayerState(game), "PlayerHappy");

    // The level-complete screen 1.5 s after the completion.
    const long long completedAt = m_events.Last("LevelComplete").frame;
    StepUntil([&] { return TopScreen() == "LevelCompleteScreen (copy)"; });
    EXPECT_NEAR(static_cast<double>(m_world->FrameCount() - completedAt) * FRAME, 1.5, 1.5 * FRAME);
    EXPECT_EQ(UI::ScreenManager::Instance()->GetScreenStackCount(), 1);

    // Next: the between-levels camera comes back and level 1 is requested at once; level 0 is cleaned
    // in the frame level 1 arrives, so every frame holds the cluster of one of them. It starts without
    // a tap.
    Engine::Ref<GVGameplay::Chunk> oldChunk = ScenarioManager::Instance()->GetChunksForLevel(0).front();
    const long long nextAt = m_world->FrameCount();
    game.LoadNextLevel();
    EXPECT_TRUE(game.m_camera->ActiveSelf());
    ASSERT_EQ(m_events.Count("LevelLoaded"), 2);
    EXPECT_EQ(m_events.Last("LevelLoaded").level, 1);
    Step();
    EXPECT_EQ(oldChunk, nullptr);
    EXPECT_NE(m_world->FindObject("J02"), nullptr);
    ASSERT_EQ(m_events.Count("GameStarted"), 2);
    EXPECT_EQ(m_events.Last("GameStarted").frame, nextAt + 1);
    Step();
    EXPECT_EQ(m_world->FindScene("J01"), nullptr);
    EXPECT_FALSE(game.m_camera->ActiveSelf());
    EXPECT_EQ(game.Player(), player) << "the character is created once";
    EXPECT_EQ(canvas->WorldCamera(), LevelCamera("J02"));

    // J02 lies after J01: its first point (1, 1, 0) is at (21, 1, 0) in the world.
    EXPECT_EQ(m_world->FindObject("J02")->Position().x, 20.0f);
    StepUntil([&] { return PlayerState(game) == "PlayerBounce"; });
    ExpectAt(player->Owner().Position(), {21, 1, 0}, "landed on level 1");

    // A level with one route completes on its first RoutingFinished.
    WalkNextRoute();
    ExpectAt(player->Owner().Position(), {21, 1, 4}, "end of level 1");
    EXPECT_EQ(m_events.Count("LevelComplete"), 2);
    EXPECT_EQ(m_store->GetInt("CurrentLevel", -1), 2);
}

TEST_F(GameFlowTest, StoredLevelIsWhereTheRunStarts) {
    m_store->SetInt("CurrentLevel", 1);
    GameManager& game = Boot();
    Step(2);
    EXPECT_EQ(game.m_LoadedLevel(), 1);
    EXPECT_EQ(m_events.Last("LevelLoaded").level, 1);
    EXPECT_NE(m_world->FindScene("J02"), nullptr);
    // Still the first level of the run: it waits for the start screen.
    EXPECT_EQ(m_events.Count("GameStarted"), 0);
}

TEST_F(GameFlowTest, LongFrameStillEndsTheIntroExactlyOnThePoint) {
    GameManager& game = Boot();
    Step(2);
    game.CallStartGame();
    Step(1, 1.5);
    ExpectAt(game.Player()->Owner().Position(), {0, 1, 0}, "after a 1.5 s frame");
    EXPECT_NE(PlayerState(game), "PlayerBounce");
    Step();
    ExpectAt(game.Player()->Owner().Position(), {0, 1, 0}, "landed");
    EXPECT_EQ(PlayerState(game), "PlayerBounce");
}

TEST_F(GameFlowTest, CameraAlignedWithEveryRouteWalkedIsAnErrorAndWalksNothing) {
    GameManager& game = Boot();
    Step(2);
    StartAndLand(game);
    WalkNextRoute();
    WalkNextRoute();
    ASSERT_EQ(m_events.Count("LevelComplete"), 1);
    const Vec3 at = game.Player()->Owner().Position();

    Engine::LogCapture log;
    GameplayEvents::SendCameraAligned();
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "no route left to walk"));
    Step(30);
    EXPECT_EQ(game.CurrentRoute(), 2);
    EXPECT_EQ(m_events.Count("RoutingFinished"), 2);
    EXPECT_EQ(m_events.Count("LevelComplete"), 1);
    ExpectAt(game.Player()->Owner().Position(), at, "not moved");
}

TEST_F(GameFlowTest, ACallerThatFindsNoControllerSaysWhatItSkips) {
    Boot();
    Step(2);
    m_world->Quit();
    Engine::LogCapture log;
    EXPECT_EQ(GameFlow::Required("PauseScreen: the level is not restarted"), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error,
                             "PauseScreen: the level is not restarted (no game flow controller: the game is "
                             "quitting)"));
}

TEST_F(GameFlowTest, DestroyedControllerNoLongerHearsTheEvents) {
    GameManager& game = Boot();
    Step(2);
    StartAndLand(game);
    m_world->Destroy(&game.Owner());
    Step();
    ASSERT_EQ(GameManager::Registered(), nullptr);
    GameplayEvents::SendCameraAligned();
    GameplayEvents::SendRoutingFinishedEvent();
    EXPECT_EQ(m_events.Count("LevelComplete"), 0);
}
