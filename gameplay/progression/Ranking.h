// A live leaderboard: every RankedPlayer registers itself in one shared list, which the Ranking
// singleton re-sorts at most once per frame, after the frame's updates, when points have changed.
//
// Order (Ranking::Compare): more points first; on equal points the local player first; otherwise names
// in descending order under the current locale (a name later in the alphabet ranks higher).
#pragma once

#include "base/MonoSingleton.h"
#include "engine/assets/Fields.h"
#include "engine/events/Event.h"
#include "engine/scene/Component.h"

#include <string>
#include <vector>

namespace GVGameplay {

class RankedPlayer : public Engine::Component {
public:
    const std::string& Name() const { return m_name; }
    int Points() const { return m_points; }
    bool IsLocalPlayer() const { return m_isLocalPlayer; }

    // Name and flag set, points zeroed; the ranking is not marked.
    void Init(const std::string& name, bool isLocalPlayer);
    void ChangeName(const std::string& _name) { m_name = _name; }
    const std::string& GetName() const { return m_name; }
    // Each marks the ranking for a re-sort. A sum beyond the 32-bit range throws std::out_of_range.
    void AddPoints(int points);
    void SetPoints(int points);
    // Points zeroed; the ranking is not marked.
    void Reset() { m_points = 0; }

    void OnCreate() override;
    void OnDestroy() override;

    static void Describe(Engine::Fields<RankedPlayer>& f) {
        f.Field("m_points", &RankedPlayer::m_points)
            .Field("m_name", &RankedPlayer::m_name)
            .Field("m_isLocalPlayer", &RankedPlayer::m_isLocalPlayer);
    }

private:
    int m_points = 0;
    std::string m_name;
    bool m_isLocalPlayer = false;
};

class Ranking : public GVCore::Utils::MonoSingleton<Ranking> {
public:
    using BasicDelegate = Engine::Delegate<>;
    // Raised after each re-sort.
    static inline Engine::Event<> RankingChanged;

    // The shared list in its current order (players whose objects are gone are dropped first).
    static const std::vector<Engine::Ref<RankedPlayer>>& RankedPlayers();
    // Appends a player not yet in the list and marks the ranking.
    static void RegisterElement(RankedPlayer* rankedElement);
    // Removes a player; nothing is marked or raised.
    static void DeregisterElement(RankedPlayer* rankedElement);
    // Marks the ranking for a re-sort after this frame's updates. With no Ranking registered yet, the
    // mark waits for the first one that runs.
    static void ScoreChanged();
    static void SendRankingChangedEvent();
    // Empties the list; nothing is marked or raised.
    static void Clear();

    // Negative puts x first, positive y, 0 for players that rank alike.
    int Compare(const RankedPlayer& x, const RankedPlayer& y) const;

    bool NeedsSort() const { return m_scoreChanged; }
    void OnLateUpdate() override;

protected:
    void Init() override {}

private:
    static void DropDead();

    static inline std::vector<Engine::Ref<RankedPlayer>> s_ranking;
    static inline bool s_unclaimedMark = false;
    bool m_scoreChanged = false;
};

} // namespace GVGameplay
