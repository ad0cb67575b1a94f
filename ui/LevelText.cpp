#include "ui/LevelText.h"

#include "game/GameManager.h"

namespace UI {

std::string LoadedLevelLabel() {
    GameManager* game = GameManager::Instance();
    return LevelLabel(game ? game->m_LoadedLevel() : -1);
}

} // namespace UI
