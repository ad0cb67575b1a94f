/*
 * Collects players in one static list and sorts it lazily. Creating or destroying a player
 * component adds it to or removes it from the list, while a change of points only sets a flag.
 * OnLateUpdate consumes that flag, sorts with Compare and raises RankingChanged. Since the list is
 * static, players can register without a Ranking instance; the flag is then held in
 * s_unclaimedMark.
 */
#include "gameplay/progression/Ranking.h"

#include "engine/platform/Locale.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace GVGameplay {

// ---- RankedPlayer ----

void RankedPlayer::Init(const std::string& name, bool isLocalPlayer) {
    m_name = name;
    m_isLocalPlayer = isLocalPlayer;
    m_points = 0;
}

void RankedPlayer::AddPoints(int points) {
    // The sum is formed in 64 bits because int overflow is undefined behaviour. The range test
    // precedes the assignment, so a throw leaves the points and the mark as they were: 2147483647
    // + 1 throws and 2147483647 stays.
    long long sum = static_cast<long long>(m_points) + points;
    if (sum > std::numeric_limits<int>::max() || sum < std::numeric_limits<int>::min())
        throw std::out_of_range("RankedPlayer::AddPoints: " + std::to_string(m_points) + " + " +
                                std::to_string(points) + " is beyond the 32-bit points range");
    m_points = static_cast<int>(sum);
    Ranking::ScoreChanged();
}

void RankedPlayer::SetPoints(int points) {
    m_points = points;
    Ranking::ScoreChanged();
}

void RankedPlayer::OnCreate() {
    Ranking::RegisterElement(this);
}

void RankedPlayer::OnDestroy() {
    Ranking::DeregisterElement(this);
}

// ---- Ranking ----

void Ranking::DropDead() {
    // Must run before a sort, because the sort's comparison dereferences each handle it is given.
    std::erase_if(s_ranking, [](const Engine::Ref<RankedPlayer>& p) { return p == nullptr; });
}

const std::vector<Engine::Ref<RankedPlayer>>& Ranking::RankedPlayers() {
    DropDead();
    return s_ranking;
}

void Ranking::RegisterElement(RankedPlayer* rankedElement) {
    if (rankedElement == nullptr)
        throw std::invalid_argument("Ranking::RegisterElement: the player is null");
    // A repeated registration keeps the single entry and does not mark the ranking.
    if (std::find(s_ranking.begin(), s_ranking.end(), rankedElement) != s_ranking.end())
        return;
    s_ranking.emplace_back(rankedElement);
    ScoreChanged();
}

void Ranking::DeregisterElement(RankedPlayer* rankedElement) {
    // Erasing leaves the remaining players in their relative order, so a sorted list stays sorted
    // without a mark.
    auto it = std::find(s_ranking.begin(), s_ranking.end(), rankedElement);
    if (it != s_ranking.end())
        s_ranking.erase(it);
}

void Ranking::ScoreChanged() {
    if (Ranking* ranking = Registered())
        ranking->m_scoreChanged = true;
    else
        s_unclaimedMark = true;
}

void Ranking::SendRankingChangedEvent() {
    if (RankingChanged.Count() > 0)
        RankingChanged.Raise();
}

void Ranking::Clear() {
    s_ranking.clear();
}

// With 50 points for x and 80 for y the result is 1, so y goes first. Comparing instead of
// subtracting avoids overflow at extreme points.
int Ranking::Compare(const RankedPlayer& x, const RankedPlayer& y) const {
    // 1. More points first.
    if (x.Points() != y.Points())
        return y.Points() > x.Points() ? 1 : -1;
    // 2. The same player.
    if (&x == &y)
        return 0;
    // 3. The local player first. Two players both flagged local fall through to their names, so that
    //    the order stays consistent for the sort.
    if (x.IsLocalPlayer() != y.IsLocalPlayer())
        return x.IsLocalPlayer() ? -1 : 1;
    // 4. Names, descending.
    return Engine::Locale::Compare(y.Name(), x.Name());
}

void Ranking::OnLateUpdate() {
    // Only the registered instance takes over the waiting mark, and it does so before the test
    // below, so the sort happens in this same call.
    if (s_unclaimedMark && Registered() == this) {
        s_unclaimedMark = false;
        m_scoreChanged = true;
    }
    if (!m_scoreChanged)
        return;
    DropDead();
    // std::sort is not stable, so players for whom Compare gives 0 may end up in either order.
    std::sort(s_ranking.begin(), s_ranking.end(),
              [this](const Engine::Ref<RankedPlayer>& a, const Engine::Ref<RankedPlayer>& b) {
                  return Compare(*a, *b) < 0;
              });
    // Cleared before the event is raised, so that points changed by a listener set the mark again
    // for the next late update.
    m_scoreChanged = false;
    SendRankingChangedEvent();
}

} // namespace GVGameplay
