/*
 * Holds the running score and commits it to the records of the current placement on request.
 * AddScore and SetScore change the score and raise ScoreChanged, but the records stay as they are
 * until UpdateScores is called. Changing the placement reloads the records and drops a score that
 * was not committed.
 */
#include "gameplay/progression/ScoreManager.h"

#include "engine/platform/Prefs.h"

#include <limits>
#include <stdexcept>

namespace GVGameplay {

std::string ScoreManager::BestScoreKey(std::string_view placement) {
    std::string key(BEST_SCORE);
    key += placement;
    return key;
}

void ScoreManager::Init() {
    LoadPlacement();
}

// A record that was never saved reads as 0, so the first score in a new placement must be above 0
// to count.
void ScoreManager::LoadPlacement() {
    m_score = 0;
    auto it = m_sessionScoreSave.find(m_scorePlacement);
    m_bestSessionScore = it != m_sessionScoreSave.end() ? it->second : 0;
    m_bestScore = Engine::Prefs::GetInt(BestScoreKey(m_scorePlacement), 0);
}

void ScoreManager::AddScore(int addScore) {
    // Summed in 64 bits so that the range test sees the true value before anything is stored.
    long long sum = static_cast<long long>(m_score) + addScore;
    if (sum > std::numeric_limits<int>::max() || sum < std::numeric_limits<int>::min())
        throw std::out_of_range("ScoreManager::AddScore: " + std::to_string(m_score) + " + " +
                                std::to_string(addScore) + " is beyond the 32-bit score range");
    m_score = static_cast<int>(sum);
    SendScoreChangedEvent(m_score);
}

void ScoreManager::SetScore(int newScore) {
    if (newScore == m_score)
        return;
    m_score = newScore;
    SendScoreChangedEvent(m_score);
}

void ScoreManager::UpdateScores() {
    if (m_score > m_bestScore) {
        m_bestScore = m_score;
        Engine::Prefs::SetInt(BestScoreKey(m_scorePlacement), m_bestScore);
    }
    // Tested separately from the all-time best: with an all-time best of 100 and a session best of
    // 40, a score of 70 raises only the session best.
    if (m_score > m_bestSessionScore) {
        m_bestSessionScore = m_score;
        m_sessionScoreSave[m_scorePlacement] = m_bestSessionScore;
    }
    m_score = 0;
}

int ScoreManager::GetBestScore(std::string_view placement) const {
    if (placement.empty() || placement == m_scorePlacement)
        return m_bestScore;
    return Engine::Prefs::GetInt(BestScoreKey(placement), 0);
}

void ScoreManager::ChangePlacement(const std::string& newPlacement) {
    if (newPlacement == m_scorePlacement)
        return;
    // The name must change before LoadPlacement, which looks up both records by it. The event
    // comes last so that listeners see the new records.
    m_scorePlacement = newPlacement;
    LoadPlacement();
    SendPlacementChangedChangedEvent();
}

void ScoreManager::SendScoreChangedEvent(int newValue) {
    if (ScoreChanged.Count() > 0)
        ScoreChanged.Raise(newValue);
}

void ScoreManager::SendPlacementChangedChangedEvent() {
    if (PlacementChanged.Count() > 0)
        PlacementChanged.Raise();
}

} // namespace GVGameplay
