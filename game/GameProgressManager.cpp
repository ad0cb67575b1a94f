#include "game/GameProgressManager.h"

#include "core/savedata/BucketBase.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

#include <algorithm>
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

int GameProgressManager::PlayingLevel() {
    GameProgressManager* progress = Instance();
    if (!progress)
        throw std::logic_error(
            "GameProgressManager::PlayingLevel: no level progress while the application quits");
    return progress->m_playingLevel;
}

namespace {

// The text of a stored entry of any kind, for the damaged-record copy.
std::string StoredText(const Engine::PrefsStore& store, std::string_view key) {
    switch (store.KindOf(key).value_or(Engine::PrefsStore::Kind::String)) {
    case Engine::PrefsStore::Kind::Int:
        return std::to_string(store.GetInt(key));
    case Engine::PrefsStore::Kind::Float:
        return std::to_string(store.GetFloat(key));
    case Engine::PrefsStore::Kind::String:
        break;
    }
    return store.GetString(key);
}

} // namespace

void GameProgressManager::Init() {
    Engine::PrefsStore& store = Engine::Prefs::Store();
    const auto kind = store.KindOf(LEVEL_KEY);
    if (!kind) {
        m_currentLevel = m_playingLevel = 0;
        return;
    }
    if (*kind == Engine::PrefsStore::Kind::Int && store.GetInt(LEVEL_KEY) >= 0) {
        m_currentLevel = m_playingLevel = store.GetInt(LEVEL_KEY);
        return;
    }
    // No writer stores a negative level or a level that is not an integer: the entry is damaged. It is
    // kept, and play goes on from the first level (stored at once, so the next start is clean).
    const std::string text = StoredText(store, LEVEL_KEY);
    Engine::Log::Error("level progress: the stored level \"" + text + "\" under \"" + std::string(LEVEL_KEY) +
                       "\" is damaged; play starts from the first level; " +
                       GVCore::SaveData::BucketBase::KeepDamagedText(LEVEL_KEY, text));
    m_currentLevel = m_playingLevel = 0;
    store.SetInt(LEVEL_KEY, m_currentLevel);
}

void GameProgressManager::LevelCompleted() {
    // The last representable level is played again and again rather than stopping the game.
    if (m_playingLevel < std::numeric_limits<int>::max())
        m_playingLevel += 1;
    // A replayed level moves the player on from it, never back from the furthest level reached.
    m_currentLevel = std::max(m_currentLevel, m_playingLevel);
    Engine::Prefs::SetInt(LEVEL_KEY, m_currentLevel);
}

void GameProgressManager::PlayLevel(int level) {
    if (level < 0 || level > m_currentLevel)
        throw std::invalid_argument("GameProgressManager::PlayLevel: the level " + std::to_string(level) +
                                    " is not one reached (0 to " + std::to_string(m_currentLevel) + ")");
    m_playingLevel = level;
}

void GameProgressManager::SetLevel(int level) {
    if (level < 0)
        throw std::invalid_argument("GameProgressManager::SetLevel: the level " + std::to_string(level) +
                                    " is negative");
    m_currentLevel = m_playingLevel = level;
    Engine::Prefs::SetInt(LEVEL_KEY, m_currentLevel);
}

} // namespace GVGameplay
