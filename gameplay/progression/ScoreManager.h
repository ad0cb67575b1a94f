// The score of the game in progress and its records, per named score table (a "placement"): the
// all-time best, kept in the preference store under "bestScore" + placement, and the best of this run
// of the application, kept in memory only.
#pragma once

#include "base/MonoSingleton.h"
#include "engine/events/Event.h"

#include <map>
#include <string>
#include <string_view>

namespace GVGameplay {

class ScoreManager : public GVCore::Utils::MonoSingleton<ScoreManager> {
public:
    // The placement in use until ChangePlacement (the saved key of its best is "bestScoreDetaulf").
    static constexpr std::string_view DEFAULT = "Detaulf";
    static constexpr std::string_view BEST_SCORE = "bestScore";

    // Raised by AddScore and SetScore with the new score; never by the resets.
    static inline Engine::Event<int> ScoreChanged;
    // Raised after the placement has changed and its records are loaded.
    static inline Engine::Event<> PlacementChanged;

    int Score() const { return m_score; }
    int BestScore() const { return m_bestScore; }
    int BestSessionScore() const { return m_bestSessionScore; }
    const std::string& ScorePlacement() const { return m_scorePlacement; }

    // Adds and announces the new score, whatever the amount (0 included). A sum beyond the 32-bit range
    // throws std::out_of_range and changes nothing.
    void AddScore(int addScore);
    // Sets and announces a different score; the same score changes and announces nothing.
    void SetScore(int newScore);
    // Commits the score to the bests (strictly greater only; the all-time best is saved at once), then
    // resets it to 0 without announcing it.
    void UpdateScores();
    // The best of a placement: the current one (or an empty name) from memory, any other from the store.
    int GetBestScore(std::string_view placement = {}) const;
    // Switches to another placement (ordinal comparison): score 0, its bests loaded, PlacementChanged.
    void ChangePlacement(const std::string& newPlacement);

    static void SendScoreChangedEvent(int newValue);
    static void SendPlacementChangedChangedEvent();

    static std::string BestScoreKey(std::string_view placement);

protected:
    void Init() override;

private:
    void LoadPlacement();

    int m_score = 0;
    int m_bestScore = 0;
    int m_bestSessionScore = 0;
    std::string m_scorePlacement{DEFAULT};
    std::map<std::string, int, std::less<>> m_sessionScoreSave;
};

} // namespace GVGameplay
