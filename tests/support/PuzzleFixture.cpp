/*
 * Creates the world over the folder that the virtual AssetsRoot names.
 */
#include "tests/support/PuzzleFixture.h"

namespace TestSupport {

void PuzzleFixture::SetUp() {
    WorldFixture::SetUp();
    CreateWorld(AssetsRoot());
}

GameManager* PuzzleFixture::IdleGameManager() {
    Engine::GameObject* obj = m_world->CreateObject("GameManager");
    GameManager* gm = obj->AddComponent<GameManager>();
    EXPECT_EQ(GameManager::Instance(), gm);
    // Disabled before a frame is stepped, while Instance() still finds it.
    gm->SetEnabled(false);
    return gm;
}

} // namespace TestSupport
