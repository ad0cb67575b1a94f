#include "game/GameProgressManager.h"

#include "engine/platform/Prefs.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace GVGameplay {

int GameProgressManager::Level() {
    GameProgressManager* progress = Instance();
    if (!progress)
        throw std::logic_error("GameProgressManager::Level: no level progress while the application quits");
    return progress->m_currentLevel;
}

void GameProgressManager::Init() {
    m_currentLevel = Engine::Prefs::GetInt(LEVEL_KEY, 0);
}

void GameProgressManager::LevelCompleted() {
    if (m_currentLevel == std::numeric_limits<int>::max())
        throw std::overflow_error("GameProgressManager::LevelCompleted: level " +
                                  std::to_string(m_currentLevel) + " is the last representable level");
    m_currentLevel += 1;
    Engine::Prefs::SetInt(LEVEL_KEY, m_currentLevel);
}

void GameProgressManager::SetLevel(int level) {
    m_currentLevel = level;
    Engine::Prefs::SetInt(LEVEL_KEY, m_currentLevel);
}

} // namespace GVGameplay
