// The ranking on screen:
// - RankingCell is one row (place, name, points);
// - RankingWidget fills a vertical list with one row per ranked player, once, on its first frame;
// - RealTimeRankingWidget refreshes a fixed set of top rows after every re-sort, with an extra row for
//   the local player's place when the local player is not among them.
#pragma once

#include "engine/assets/Fields.h"
#include "engine/math/Rgba.h"
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <string>
#include <vector>

namespace GVGameplay {

namespace RankingColors {
inline const Engine::Rgba BLACK{0, 0, 0, 1};
inline const Engine::Rgba GREY{0.5f, 0.5f, 0.5f, 1};
inline const Engine::Rgba YELLOW{1, 0.92156863f, 0.015686275f, 1};
inline const Engine::Rgba MAGENTA{1, 0, 1, 1};
} // namespace RankingColors

class RankingCell : public Engine::Component {
public:
    std::string m_pointsSuffix = "pts";
    std::string m_pointsPrefix = "$";
    Engine::Ref<Engine::Image> m_renderer;
    Engine::Ref<Engine::Text> m_name;
    Engine::Ref<Engine::Text> m_points; // optional
    Engine::Ref<Engine::Text> m_position;
    bool m_colorLocalPlayerDifferent = false;
    Engine::Rgba m_otherColor = RankingColors::BLACK;
    Engine::Rgba m_playerColor = RankingColors::GREY;
    bool m_colorWinningPositions = true;
    Engine::Rgba m_firstColor = RankingColors::YELLOW;
    Engine::Rgba m_secondColor = RankingColors::GREY;
    Engine::Rgba m_thirdColor = RankingColors::MAGENTA;
    Engine::Rgba m_normalColor = RankingColors::BLACK;

    // Fills the row; position is 0-based and shown from 1.
    void Init(const std::string& name, int points, int position, bool isPlayer);

    static void Describe(Engine::Fields<RankingCell>& f);
};

class RankingWidget : public Engine::Component {
public:
    Engine::Ref<RankingCell> m_cellModel;              // the row template
    Engine::Ref<Engine::VerticalLayoutGroup> m_layout; // receives the rows

    void OnStart() override;

    static void Describe(Engine::Fields<RankingWidget>& f);
};

class RealTimeRankingWidget : public Engine::Component {
public:
    std::string m_pointsSuffix = "pts";
    std::vector<Engine::Ref<Engine::Image>> m_rankingRenderers;
    std::vector<Engine::Ref<Engine::Text>> m_rankingNames;
    std::vector<Engine::Ref<Engine::Text>> m_rankingPoints;
    std::vector<Engine::Ref<Engine::GameObject>> m_elements; // the top rows
    Engine::Ref<Engine::GameObject> m_extraElement;          // optional
    Engine::Ref<Engine::Text> m_rankingExtraName;
    Engine::Ref<Engine::Text> m_rankingExtraPoints;
    Engine::Ref<Engine::Text> m_extraRank;
    bool m_colorLocalPlayerDifferent = true;
    Engine::Rgba m_otherColor = RankingColors::BLACK;
    Engine::Rgba m_playerColor = RankingColors::YELLOW;
    Engine::Rgba m_otherPlayerTextColour = RankingColors::GREY;
    Engine::Rgba m_playerTextColour = RankingColors::BLACK;

    // Redraws the top rows and the extra row from the ranking's current order. With
    // m_colorLocalPlayerDifferent every shown top row needs its background (std::out_of_range otherwise).
    void Refresh();
    void HandleRankingChanged() { Refresh(); }

    void OnCreate() override;
    void OnDestroy() override;

    static void Describe(Engine::Fields<RealTimeRankingWidget>& f);
};

} // namespace GVGameplay
