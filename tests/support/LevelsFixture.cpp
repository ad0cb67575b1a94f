/*
 * Brings a shipped level to the point where its puzzle takes input. StartLevel makes a prepared
 * world, adds the level scene, steps it so that its objects start, cuts the controller off from
 * two events and only then sends GameStarted.
 */
#include "tests/support/LevelsFixture.h"

#include "puzzle/PlayerRotator.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace TestSupport {

std::vector<std::string> ChunkSceneNames() {
    std::vector<std::string> names(Chunks::SimpleLevels.begin(), Chunks::SimpleLevels.end());
    names.push_back("Template");
    names.insert(names.end(), Chunks::FurtherLevels.begin(), Chunks::FurtherLevels.end());
    names.insert(names.end(), Chunks::TopDifficultyChunks.begin(), Chunks::TopDifficultyChunks.end());
    return names;
}

Engine::World& LevelsFixture::MakeWorld(const std::string& assets) {
    Engine::World& world = CreateWorld(assets);
    LevelCheck::PrepareWorld(world);
    return world;
}

void LevelsFixture::DetachGameFlow() {
    GameManager* game = GameManager::Instance();
    GameplayEvents::CameraAligned.Unsubscribe(game, &GameManager::GameplayEvents_CameraAligned);
    GameplayEvents::RoutingFinished.Unsubscribe(game, &GameManager::GameplayEvents_RoutingFinished);
}

PlayerRotator& LevelsFixture::StartLevel(const std::string& level) {
    Engine::World& world = MakeWorld();
    EXPECT_TRUE(world.LoadScene(level, Engine::LoadSceneMode::Additive));
    Steps(3);
    PlayerRotator* rotator = world.FindComponent<PlayerRotator>();
    if (!rotator)
        throw std::logic_error("level '" + level + "' has no PlayerRotator");
    // The controller must be unsubscribed before GameStarted goes out, or it would still answer
    // the alignment and routing events of the play that follows.
    DetachGameFlow();
    GameplayEvents::SendGameStartedEvent();
    Steps(40);
    // This check records a failure but does not stop, so a puzzle not ready after 40 frames is
    // still returned.
    EXPECT_TRUE(rotator->m_ready);
    return *rotator;
}

} // namespace TestSupport
