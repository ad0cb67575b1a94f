/*
 * Puts the player ranking on screen in two ways. The list widget instantiates one cell per ranked
 * player when it starts and does not follow later changes. The real-time widget creates nothing:
 * it rewrites rows it already has, once at creation and again on each RankingChanged event, and
 * uses a spare row when the local player is below them. Both work on a copy of the ranking's list
 * and take a player's place from the index in it.
 */
#include "ui/widgets/RankingWidgets.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "gameplay/progression/Ranking.h"

#include <stdexcept>

namespace GVGameplay {

namespace {

// Gives null both for an index past the end and for an unset entry, so the name and points lists
// may be shorter than the list of rows.
template <class T> T* At(const std::vector<Engine::Ref<T>>& list, size_t i) {
    return i < list.size() ? list[i].Get() : nullptr;
}

} // namespace

// ---- RankingCell ----

void RankingCell::Describe(Engine::Fields<RankingCell>& f) {
    f.Field("m_pointsSuffix", &RankingCell::m_pointsSuffix)
        .Field("m_pointsPrefix", &RankingCell::m_pointsPrefix)
        .Field("m_renderer", &RankingCell::m_renderer)
        .Field("m_name", &RankingCell::m_name)
        .Field("m_points", &RankingCell::m_points)
        .Field("m_position", &RankingCell::m_position)
        .Field("m_colorLocalPlayerDifferent", &RankingCell::m_colorLocalPlayerDifferent)
        .Field("m_otherColor", &RankingCell::m_otherColor)
        .Field("m_playerColor", &RankingCell::m_playerColor)
        .Field("m_colorWinningPositions", &RankingCell::m_colorWinningPositions)
        .Field("m_firstColor", &RankingCell::m_firstColor)
        .Field("m_secondColor", &RankingCell::m_secondColor)
        .Field("m_thirdColor", &RankingCell::m_thirdColor)
        .Field("m_normalColor", &RankingCell::m_normalColor);
}

// The name and position texts must be set, as they are used without a check. The background is
// needed only when m_colorLocalPlayerDifferent is on.
void RankingCell::Init(const std::string& name, int points, int position, bool isPlayer) {
    m_name->SetText(name);
    if (Engine::Text* text = m_points.Get())
        text->SetText(m_pointsPrefix + std::to_string(points) + m_pointsSuffix);
    if (m_colorLocalPlayerDifferent)
        m_renderer->SetColor(isPlayer ? m_playerColor : m_otherColor);
    // Widened before adding 1, so that even the largest int position cannot overflow.
    m_position->SetText(std::to_string(static_cast<long long>(position) + 1));
    // Example: position 0 reads "1" in m_firstColor, position 3 reads "4" in m_normalColor. With
    // the flag off, the text keeps the colour it already has.
    if (m_colorWinningPositions) {
        switch (position) {
        case 0:
            m_position->SetColor(m_firstColor);
            break;
        case 1:
            m_position->SetColor(m_secondColor);
            break;
        case 2:
            m_position->SetColor(m_thirdColor);
            break;
        default:
            m_position->SetColor(m_normalColor);
            break;
        }
    }
}

// ---- RankingWidget ----

void RankingWidget::Describe(Engine::Fields<RankingWidget>& f) {
    f.Field("m_cellModel", &RankingWidget::m_cellModel).Field("m_layout", &RankingWidget::m_layout);
}

void RankingWidget::OnStart() {
    // Both the template and the layout must be set before the first frame, since they are
    // dereferenced even when the ranking is empty.
    const RankingCell& model = *m_cellModel;
    Engine::GameObject& container = m_layout->Owner();
    // A copy of the list: creating rows runs creation hooks, which could register more players.
    const std::vector<Engine::Ref<RankedPlayer>> players = Ranking::RankedPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
        // A skipped entry still uses up its index. With the second of three entries unset, the two
        // rows read 1 and 3.
        const RankedPlayer* player = players[i].Get();
        if (!player)
            continue;
        // Init comes after Instantiate, so creation hooks run while the cell still holds the
        // template's contents.
        RankingCell* cell = GetWorld().Instantiate(model, &container);
        cell->Init(player->Name(), player->Points(), static_cast<int>(i), player->IsLocalPlayer());
    }
}

// ---- RealTimeRankingWidget ----

void RealTimeRankingWidget::Describe(Engine::Fields<RealTimeRankingWidget>& f) {
    f.Field("m_pointsSuffix", &RealTimeRankingWidget::m_pointsSuffix)
        .Field("m_rankingRenderers", &RealTimeRankingWidget::m_rankingRenderers)
        .Field("m_rankingNames", &RealTimeRankingWidget::m_rankingNames)
        .Field("m_rankingPoints", &RealTimeRankingWidget::m_rankingPoints)
        .Field("m_elements", &RealTimeRankingWidget::m_elements)
        .Field("m_extraElement", &RealTimeRankingWidget::m_extraElement)
        .Field("m_rankingExtraName", &RealTimeRankingWidget::m_rankingExtraName)
        .Field("m_rankingExtraPoints", &RealTimeRankingWidget::m_rankingExtraPoints)
        .Field("m_extraRank", &RealTimeRankingWidget::m_extraRank)
        .Field("m_colorLocalPlayerDifferent", &RealTimeRankingWidget::m_colorLocalPlayerDifferent)
        .Field("m_otherColor", &RealTimeRankingWidget::m_otherColor)
        .Field("m_playerColor", &RealTimeRankingWidget::m_playerColor)
        .Field("m_otherPlayerTextColour", &RealTimeRankingWidget::m_otherPlayerTextColour)
        .Field("m_playerTextColour", &RealTimeRankingWidget::m_playerTextColour);
}

void RealTimeRankingWidget::OnCreate() {
    Ranking::RankingChanged.Subscribe(this, &RealTimeRankingWidget::HandleRankingChanged);
    // Draws the current order at once; otherwise the rows would keep their initial contents until
    // the next RankingChanged.
    Refresh();
}

void RealTimeRankingWidget::OnDestroy() {
    Ranking::RankingChanged.Unsubscribe(this, &RealTimeRankingWidget::HandleRankingChanged);
}

void RealTimeRankingWidget::Refresh() {
    // A copy: showing a row runs its hooks, which could change the shared list.
    const std::vector<Engine::Ref<RankedPlayer>> players = Ranking::RankedPlayers();
    // 1. The top rows: shown exactly while the ranking reaches them.
    bool localInTop = false;
    // Example: with five rows and three players, rows 0 to 2 are filled and rows 3 and 4 are
    // switched off, keeping their old texts.
    for (size_t i = 0; i < m_elements.size(); ++i) {
        const bool shown = players.size() > i;
        if (Engine::GameObject* row = m_elements[i].Get())
            row->SetActive(shown);
        if (!shown)
            continue;
        const RankedPlayer& player = *players[i];
        if (Engine::Text* name = At(m_rankingNames, i)) {
            // Chosen for every shown row on every refresh, because a row passes from one player to
            // another as the order changes and would otherwise keep the previous player's colour.
            if (m_colorLocalPlayerDifferent)
                name->SetColor(player.IsLocalPlayer() ? m_playerTextColour : m_otherPlayerTextColour);
            name->SetText(player.Name());
        }
        if (Engine::Text* points = At(m_rankingPoints, i))
            points->SetText(std::to_string(player.Points()) + m_pointsSuffix);
        if (m_colorLocalPlayerDifferent) {
            // Names and points may be missing, but a background may not while colouring is on. The
            // check turns a short list into an error naming the row; by then this row is already
            // active and its texts are written.
            if (i >= m_rankingRenderers.size())
                throw std::out_of_range("RealTimeRankingWidget on '" + Owner().Name() + "': top row " +
                                        std::to_string(i) + " has no background in m_rankingRenderers (" +
                                        std::to_string(m_rankingRenderers.size()) + " entries)");
            m_rankingRenderers[i]->SetColor(player.IsLocalPlayer() ? m_playerColor : m_otherColor);
        }
        // Recorded whether or not colouring is on, because it decides about the extra row below.
        if (player.IsLocalPlayer())
            localInTop = true;
    }
    // 2. No extra row.
    Engine::GameObject* extra = m_extraElement.Get();
    // Without an extra element the other extra-row fields are never touched and may stay unset.
    if (!extra)
        return;
    // 3. The local player is on show already.
    if (localInTop) {
        extra->SetActive(false);
        return;
    }
    // 4. The local player's place below the top rows (the last one found, should there be several).
    const RankedPlayer* local = nullptr;
    size_t place = 0;
    // Starts where the top rows end, as those were checked above. Example: with three top rows and
    // the local player at index 6, the place is 7. With no top rows the whole ranking is searched.
    for (size_t i = m_elements.size(); i < players.size(); ++i)
        if (players[i]->IsLocalPlayer()) {
            local = players[i].Get();
            place = i + 1;
        }
    extra->SetActive(true);
    if (local) {
        // From here on the extra name, points and rank texts must be set whenever m_extraElement
        // is, as they are used without a check.
        m_rankingExtraName->SetText(local->Name());
        m_rankingExtraPoints->SetText(std::to_string(local->Points()) + m_pointsSuffix);
    }
    m_extraRank->SetText(std::to_string(place));
}

} // namespace GVGameplay
