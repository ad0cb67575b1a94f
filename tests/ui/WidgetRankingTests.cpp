// The ranking rows: one cell, the list filled once, and the real-time top rows with the extra row for
// the local player.
#include "engine/platform/Locale.h"
#include "engine/platform/StaticResets.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/SystemTypes.h"
#include "gameplay/progression/Ranking.h"
#include "ui/widgets/RankingWidgets.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace GVGameplay;

namespace {

// Checks the ranking rows against players whose order is known in advance. The players join the
// static Ranking, a Step sorts them, and the widgets take names, points and places from that
// order. The list copies a template row once, while the board redraws after later sorts. Players
// must be sorted before a board is switched on, since it draws at that moment. These colours are
// the ones expected for the places, the local player and the others.
const Engine::Rgba YELLOW{1, 235.0f / 255, 4.0f / 255, 1};
const Engine::Rgba GREY{0.5f, 0.5f, 0.5f, 1};
const Engine::Rgba BLACK{0, 0, 0, 1};
const Engine::Rgba MAGENTA{1, 0, 1, 1};

void ExpectColor(const Engine::Rgba& actual, const Engine::Rgba& expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-6);
    EXPECT_NEAR(actual.g, expected.g, 1e-6);
    EXPECT_NEAR(actual.b, expected.b, 1e-6);
    EXPECT_NEAR(actual.a, expected.a, 1e-6);
}

class WidgetRankingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vantage::RegisterSystemTypes();
        Engine::Locale::SetCurrent("xx_NOWHERE");
        Engine::StaticResets::ResetAll();
        Ranking::Clear();
        Ranking::Instance()->Touch();
    }
    // m_world and its players are destroyed after TearDown, so the static ranking is emptied of
    // them here first.
    void TearDown() override {
        Ranking::RankingChanged.Clear();
        Ranking::Clear();
        Engine::StaticResets::ResetAll();
        Engine::Locale::SetCurrent(std::nullopt);
    }
    Engine::Text* MakeText(const std::string& name, Engine::GameObject* parent) {
        return m_world.CreateObject(name, parent)->AddComponent<Engine::Text>();
    }
    // Players named P1.. with descending points; `local` (1-based, 0 for none) is the local player.
    void Players(int count, int local) {
        // P1 gets 990, P2 980 and so on, so the number in a name is also its place. The order is
        // settled on the next Step, which callers make before they rely on it.
        for (int i = 1; i <= count; ++i) {
            auto* p = m_world.CreateObject("P" + std::to_string(i))->AddComponent<RankedPlayer>();
            p->Init("P" + std::to_string(i), i == local);
            p->SetPoints(1000 - i * 10);
        }
    }
    RankingCell* MakeCell(Engine::GameObject* parent = nullptr) {
        // The background image sits on the row itself and the texts are its children, so a copy of
        // the row brings its own set along.
        Engine::GameObject* row = m_world.CreateObject("Row", parent);
        RankingCell* cell = row->AddComponent<RankingCell>();
        cell->m_renderer = row->AddComponent<Engine::Image>();
        cell->m_name = MakeText("Name", row);
        cell->m_points = MakeText("Points", row);
        cell->m_position = MakeText("Position", row);
        return cell;
    }

    Engine::World m_world;
};

TEST_F(WidgetRankingTest, ACellShowsItsPlaceInTheWinningColours) {
    RankingCell* cell = MakeCell();
    struct Case {
        // Places are passed counted from 0 and shown from 1, so 41 reads 42. One cell serves all
        // cases, so place 3 also shows that the magenta of place 2 goes back to black.
        int position;
        const char* shown;
        Engine::Rgba color;
    } cases[] = {{0, "1", YELLOW}, {1, "2", GREY}, {2, "3", MAGENTA}, {3, "4", BLACK}, {41, "42", BLACK}};
    for (const Case& c : cases) {
        cell->Init("Zoe", 120, c.position, false);
        EXPECT_EQ(cell->m_position->GetText(), c.shown);
        ExpectColor(cell->m_position->Color(), c.color);
    }
    EXPECT_EQ(cell->m_name->GetText(), "Zoe");
    EXPECT_EQ(cell->m_points->GetText(), "$120pts");
    ExpectColor(cell->m_renderer->Color(), Engine::Rgba::White()); // backgrounds are left alone by default

    cell->m_colorLocalPlayerDifferent = true;
    cell->m_colorWinningPositions = false;
    cell->m_points = nullptr;
    // The last case left this text black. Magenta is not the colour of place 0, so finding it
    // after Init shows that the text colour was left alone.
    cell->m_position->SetColor(MAGENTA);
    cell->Init("Me", 5, 0, true);
    ExpectColor(cell->m_renderer->Color(), GREY);
    ExpectColor(cell->m_position->Color(), MAGENTA);
    cell->Init("Other", 5, 0, false);
    ExpectColor(cell->m_renderer->Color(), BLACK);
}

TEST_F(WidgetRankingTest, TheListGetsOneRowPerPlayerOnItsFirstFrame) {
    Players(3, 2);
    m_world.Step(1.0 / 60); // sorted
    Engine::GameObject* list = m_world.CreateObject("List");
    Engine::VerticalLayoutGroup* layout = list->AddComponent<Engine::VerticalLayoutGroup>();
    // The template hangs under a parent of its own, outside the list, so ChildCount counts just
    // the copies.
    Engine::GameObject* models = m_world.CreateObject("Models");
    RankingCell* model = MakeCell(models);
    RankingWidget* widget = m_world.CreateObject("Ranking")->AddComponent<RankingWidget>();
    widget->m_cellModel = model;
    widget->m_layout = layout;
    m_world.Step(1.0 / 60);

    ASSERT_EQ(list->ChildCount(), 3u);
    const char* names[] = {"P1", "P2", "P3"};
    for (size_t i = 0; i < 3; ++i) {
        RankingCell* row = list->GetChild(i)->GetComponent<RankingCell>();
        ASSERT_NE(row, nullptr);
        EXPECT_NE(row, model);
        EXPECT_EQ(row->m_name->GetText(), names[i]);
        EXPECT_EQ(row->m_position->GetText(), std::to_string(i + 1));
        EXPECT_EQ(row->m_points->GetText(), "$" + std::to_string(990 - 10 * i) + "pts");
    }
    EXPECT_EQ(model->m_name->GetText(), "") << "the template itself is untouched";

    Players(1, 0);
    m_world.Step(1.0 / 60);
    EXPECT_EQ(list->ChildCount(), 3u) << "no refresh later";
}

class RealTimeRankingTest : public WidgetRankingTest {
protected:
    // Builds the board while it is off, since switching it on draws it at once. The element,
    // renderer, name and point lists run in parallel: index i in each belongs to the row for place
    // i + 1.
    RealTimeRankingWidget* MakeBoard(int topRows, bool colorLocal = true) {
        Engine::GameObject* board = m_world.CreateObject("Board");
        board->SetActive(false);
        RealTimeRankingWidget* w = board->AddComponent<RealTimeRankingWidget>();
        w->m_colorLocalPlayerDifferent = colorLocal;
        for (int i = 0; i < topRows; ++i) {
            Engine::GameObject* row = m_world.CreateObject("Top" + std::to_string(i), board);
            w->m_elements.push_back(row);
            w->m_rankingRenderers.push_back(row->AddComponent<Engine::Image>());
            w->m_rankingNames.push_back(MakeText("Name", row));
            w->m_rankingPoints.push_back(MakeText("Points", row));
        }
        Engine::GameObject* extra = m_world.CreateObject("Extra", board);
        w->m_extraElement = extra;
        w->m_rankingExtraName = MakeText("Name", extra);
        w->m_rankingExtraPoints = MakeText("Points", extra);
        w->m_extraRank = MakeText("Rank", extra);
        board->SetActive(true);
        return w;
    }
};

TEST_F(RealTimeRankingTest, TopRowsBeyondTheRankingAreHidden) {
    Players(2, 0);
    m_world.Step(1.0 / 60);
    RealTimeRankingWidget* w = MakeBoard(3);
    EXPECT_TRUE(w->m_elements[0]->ActiveSelf());
    EXPECT_TRUE(w->m_elements[1]->ActiveSelf());
    EXPECT_FALSE(w->m_elements[2]->ActiveSelf());
    EXPECT_EQ(w->m_rankingNames[1]->GetText(), "P2");
    EXPECT_EQ(w->m_rankingPoints[1]->GetText(), "980pts");
    // Ranks are shown from 1, so 0 stands for no place. The extra row is not hidden in this case.
    EXPECT_EQ(w->m_extraRank->GetText(), "0") << "no local player anywhere";
    EXPECT_TRUE(w->m_extraElement->ActiveSelf());
}

TEST_F(RealTimeRankingTest, TheLocalPlayerBelowTheTopGetsTheExtraRow) {
    Players(7, 6);
    m_world.Step(1.0 / 60);
    RealTimeRankingWidget* w = MakeBoard(5);
    EXPECT_TRUE(w->m_extraElement->ActiveSelf());
    EXPECT_EQ(w->m_extraRank->GetText(), "6");
    EXPECT_EQ(w->m_rankingExtraName->GetText(), "P6");
    EXPECT_EQ(w->m_rankingExtraPoints->GetText(), "940pts");
    // P6 is in none of the top rows, so all five carry the colours of other players: black behind
    // a grey name.
    for (int i = 0; i < 5; ++i) {
        ExpectColor(w->m_rankingRenderers[static_cast<size_t>(i)]->Color(), BLACK);
        ExpectColor(w->m_rankingNames[static_cast<size_t>(i)]->Color(), GREY);
    }

    // The local player climbs to second place: the refresh after the re-sort hides the extra row.
    for (const auto& p : Ranking::RankedPlayers())
        if (p->IsLocalPlayer())
            p->SetPoints(985);
    // 985 falls between P1's 990 and P2's 980, so the sort puts P6 second. The board redraws
    // within the same step.
    m_world.Step(1.0 / 60);
    EXPECT_FALSE(w->m_extraElement->ActiveSelf());
    EXPECT_EQ(w->m_rankingNames[1]->GetText(), "P6");
    ExpectColor(w->m_rankingRenderers[1]->Color(), YELLOW);
    ExpectColor(w->m_rankingNames[1]->Color(), BLACK);
}

TEST_F(RealTimeRankingTest, TheExtraRowStaysHiddenForATopPlayerWhateverTheColouring) {
    for (bool colorLocal : {true, false}) {
        SCOPED_TRACE(colorLocal);
        // Both passes share one world, so the six players of the first are taken off the ranking;
        // otherwise the second would rank twelve, two of them local.
        Ranking::Clear();
        Players(6, 2);
        m_world.Step(1.0 / 60);
        RealTimeRankingWidget* w = MakeBoard(5, colorLocal);
        EXPECT_FALSE(w->m_extraElement->ActiveSelf());
        ExpectColor(w->m_rankingRenderers[1]->Color(), colorLocal ? YELLOW : Engine::Rgba::White());
    }
}

TEST_F(RealTimeRankingTest, ShortTextListsAreAllowedButBackgroundsAreNot) {
    Players(3, 0);
    m_world.Step(1.0 / 60);
    RealTimeRankingWidget* w = MakeBoard(3, false);
    // Three rows are now backed by one name, no points and two backgrounds. With colouring on, row
    // index 2 has no renderer and Refresh throws.
    w->m_rankingNames.resize(1);
    w->m_rankingPoints.clear();
    w->m_rankingRenderers.resize(2);
    w->Refresh(); // without colouring the backgrounds are not needed
    w->m_colorLocalPlayerDifferent = true;
    EXPECT_THROW(w->Refresh(), std::out_of_range);

    // The board still has colouring on and a background missing, so a handler left behind would
    // throw out of the last Step.
    m_world.Destroy(&w->Owner());
    m_world.Step(1.0 / 60);
    Players(1, 0);
    m_world.Step(1.0 / 60); // the destroyed board hears no more re-sorts
}

} // namespace
