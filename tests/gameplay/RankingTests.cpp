// The live ranking (order, one re-sort per frame after the updates, leaving players), the rival names
// and the list shuffle.
#include "engine/platform/Clock.h"
#include "engine/platform/Locale.h"
#include "engine/platform/StaticResets.h"
#include "engine/scene/World.h"
#include "game/SystemTypes.h"
#include "gameplay/progression/RandomAINameManager.h"
#include "gameplay/progression/Ranking.h"
#include "gameplay/progression/UtilHelper.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

using GVGameplay::RankedPlayer;
using GVGameplay::Ranking;
using GVGameplay::UtilHelper;

namespace {

// At namespace scope because the subscribed callback is a plain function without an object. SetUp
// zeroes it for each test.
int s_changes = 0;
void CountChange() {
    ++s_changes;
}

// Changes points during the update phase and notes how many re-sorts it saw by then.
class PointsGiver : public Engine::Component {
public:
    // The same player may appear several times; each entry is worth three AddPoints(5) calls, so
    // 15 points.
    std::vector<RankedPlayer*> m_players;
    // Stays at -1 until the first update, which tells "never ran" apart from "saw no re-sort".
    int m_changesSeenInUpdate = -1;
    void OnUpdate() override {
        // Read before this component adds points, so it holds the re-sorts done before this
        // update.
        m_changesSeenInUpdate = s_changes;
        for (RankedPlayer* p : m_players)
            for (int i = 0; i < 3; ++i)
                p->AddPoints(5);
    }
};

class RankingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vantage::RegisterSystemTypes();
        Engine::Locale::SetCurrent("xx_NOWHERE"); // byte order, the same on every machine
        // The ranking and its event are static and outlive a single test, so leftovers go first,
        // then the callback is subscribed and the counter zeroed.
        Engine::StaticResets::ResetAll();
        Ranking::Clear();
        Ranking::RankingChanged.Subscribe(Engine::Delegate<>(&CountChange));
        s_changes = 0;
        // Asks for the ranking up front so that it is there before the players. The test that
        // needs it absent destroys it again.
        Ranking::Instance()->Touch();
    }
    void TearDown() override {
        // The event, the locale and the faked clock are shared by the whole process, so all are
        // put back for the tests that follow.
        Ranking::RankingChanged.Clear();
        Ranking::Clear();
        Engine::StaticResets::ResetAll();
        Engine::Locale::SetCurrent(std::nullopt);
        Engine::Clock::SetFakeUtcMs(std::nullopt);
    }
    // The player joins with its points set, but the order is up to date only after the next world
    // step.
    RankedPlayer* Player(const std::string& name, int points, bool local = false) {
        RankedPlayer* p = m_world.CreateObject(name)->AddComponent<RankedPlayer>();
        p->Init(name, local);
        p->SetPoints(points);
        return p;
    }
    // Reads the stored order without sorting it, so callers step the world first when they expect
    // new points to count.
    std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (const auto& p : Ranking::RankedPlayers())
            names.push_back(p->Name());
        return names;
    }

    Engine::World m_world;
};

TEST_F(RankingTest, PointsThenTheLocalPlayerThenNamesDescending) {
    struct Case {
        const char* what;
        std::vector<std::tuple<std::string, int, bool>> players;
        std::vector<std::string> expected;
    } cases[] = {
        {"more points first",
         {{"Ann", 5, false}, {"Bob", 20, false}, {"Cid", 10, true}},
         {"Bob", "Cid", "Ann"}},
        {"local first on a tie", {{"Zoe", 10, false}, {"Adam", 10, true}}, {"Adam", "Zoe"}},
        {"local first on a tie, either side", {{"Adam", 10, true}, {"Zoe", 10, false}}, {"Adam", "Zoe"}},
        {"names descending",
         {{"Adam", 10, false}, {"Zoe", 10, false}, {"Mia", 10, false}},
         {"Zoe", "Mia", "Adam"}},
        {"two locals fall back to names", {{"Adam", 1, true}, {"Zoe", 1, true}}, {"Zoe", "Adam"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes the previous case's players out of the ranking; their objects stay in m_world
        // until the test ends.
        Ranking::Clear();
        for (const auto& [name, points, local] : c.players)
            Player(name, points, local);
        m_world.Step(1.0 / 60);
        EXPECT_EQ(Order(), c.expected);
    }
    RankedPlayer* a = Player("A", 3);
    EXPECT_EQ(Ranking::Instance()->Compare(*a, *a), 0);
}

TEST_F(RankingTest, ChangesWithinAFrameGiveOneSortAfterTheUpdates) {
    RankedPlayer* low = Player("Low", 0);
    RankedPlayer* high = Player("High", 100);
    m_world.Step(1.0 / 60);
    ASSERT_EQ(s_changes, 1);
    ASSERT_EQ(Order(), (std::vector<std::string>{"High", "Low"}));

    PointsGiver* giver = m_world.CreateObject("Giver")->AddComponent<PointsGiver>();
    giver->m_players = {low, low, low, low, low, low, low}; // 7 x 3 x 5 = 105 points this frame
    // The 21 calls lift Low from 0 to 105, past High's 100, so the order must flip as well as the
    // counter move by one.
    m_world.Step(1.0 / 60);
    EXPECT_EQ(giver->m_changesSeenInUpdate, 1) << "no sort before the updates are done";
    EXPECT_EQ(s_changes, 2) << "one sort and one callback for all the changes";
    EXPECT_EQ(Order(), (std::vector<std::string>{"Low", "High"}));

    giver->m_players.clear();
    m_world.Step(1.0 / 60);
    EXPECT_EQ(s_changes, 2) << "no change, no sort";

    // Name changes and resets do not mark the ranking.
    high->ChangeName("Top");
    high->Reset();
    // Order() reads the names live, so the new names appear in the old slots: Low's slot first,
    // then High's, with no sort in between.
    low->Init("Bottom", false);
    m_world.Step(1.0 / 60);
    EXPECT_EQ(s_changes, 2);
    EXPECT_EQ(Order(), (std::vector<std::string>{"Bottom", "Top"}));
}

TEST_F(RankingTest, PlayersLeaveWithoutACallbackAndRegisterOnce) {
    RankedPlayer* a = Player("A", 1);
    Player("B", 2);
    m_world.Step(1.0 / 60);
    int before = s_changes;
    // Player() has already got a into the ranking, so this repeat must neither add a second entry
    // nor ask for a sort.
    Ranking::RegisterElement(a);
    EXPECT_EQ(Ranking::RankedPlayers().size(), 2u);
    EXPECT_FALSE(Ranking::Instance()->NeedsSort()) << "a second registration does nothing";

    m_world.Destroy(&a->Owner());
    // Two steps leave room for the removal and for a sort it might wrongly request in the
    // following frame.
    m_world.Step(1.0 / 60);
    m_world.Step(1.0 / 60);
    EXPECT_EQ(Order(), std::vector<std::string>{"B"});
    EXPECT_EQ(s_changes, before);

    Ranking::Clear();
    m_world.Step(1.0 / 60);
    EXPECT_TRUE(Ranking::RankedPlayers().empty());
    EXPECT_EQ(s_changes, before);
}

TEST_F(RankingTest, AMarkMadeBeforeTheRankingExistsIsKept) {
    // Removes the ranking that SetUp asked for, so the players below get their points while none
    // is registered.
    m_world.Destroy(&Ranking::Registered()->Owner());
    m_world.Step(1.0 / 60);
    ASSERT_EQ(Ranking::Registered(), nullptr);
    Player("A", 1);
    Player("B", 2);
    // The new ranking has to pick up the pending mark: its first step sorts B with 2 points above
    // A with 1 and gives the only callback of this test.
    m_world.CreateObject("Ranking")->AddComponent<Ranking>();
    m_world.Step(1.0 / 60);
    EXPECT_EQ(Order(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(s_changes, 1);
}

TEST_F(RankingTest, TheNameListIsAsShipped) {
    const auto& names = RandomAINameManager::BuiltInNames();
    ASSERT_EQ(names.size(), 253u);
    EXPECT_EQ(names.front(), "Aiden");
    // Positions count as well as contents: Zach at 61 is followed by the Chinese names from 62,
    // which puts the seventh at 62 + 6 = 68.
    EXPECT_EQ(names[61], "Zach");
    EXPECT_EQ(names[68], "李军 ") << "the seventh Chinese name keeps its trailing space";
    EXPECT_EQ(names[126], "Wiz");
    EXPECT_EQ(names.back(), "Venus");
    for (const char* twice : {"Jordan", "ひなた", "王秀兰"})
        EXPECT_EQ(std::count(names.begin(), names.end(), twice), 2) << twice;
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    // std::unique only drops neighbours, hence the sorted copy. 253 names less one extra for each
    // of the three doubled ones leaves 250, so no other name repeats.
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()) - sorted.begin(), 250);
}

TEST_F(RankingTest, RivalNamesComeShuffledAndWrapAfterTheLast) {
    RandomAINameManager& names = *RandomAINameManager::Instance();
    const auto& builtIn = RandomAINameManager::BuiltInNames();
    const auto& list = names.NameList();
    // The order must differ while the sorted copies agree: the same names, doubles included, with
    // none lost or added.
    EXPECT_NE(list, builtIn);
    auto a = list, b = builtIn;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);

    std::vector<std::string> handed;
    // One call more than there are names: calls 0 to 252 walk the list, call 253 wraps to the
    // first name and leaves the index at 1.
    for (int i = 0; i < 254; ++i)
        handed.push_back(names.GetRandomName());
    EXPECT_EQ(handed[0], list[0]);
    EXPECT_EQ(handed[252], list[252]);
    EXPECT_EQ(handed[253], handed[0]);
    EXPECT_EQ(names.CurrentIndex(), 1);
}

TEST_F(RankingTest, ShuffleMovesEveryElementInOneCycle) {
    std::vector<int> none;
    UtilHelper::Shuffle(none);
    EXPECT_TRUE(none.empty());
    std::vector<int> one{7};
    UtilHelper::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{7});
    // Tries eleven milliseconds, 0 to 970 in steps of 97. The base time ends in three zeros, so ms
    // is exactly the millisecond part of the faked clock.
    for (int ms = 0; ms < 1000; ms += 97) {
        Engine::Clock::SetFakeUtcMs(1700000000000LL + ms);
        // Two elements have only one arrangement in which both move, so the swap is certain
        // whatever the millisecond.
        std::vector<int> two{1, 2};
        UtilHelper::Shuffle(two);
        EXPECT_EQ(two, (std::vector<int>{2, 1}));

        std::vector<int> ten(10);
        std::iota(ten.begin(), ten.end(), 0);
        UtilHelper::Shuffle(ten);
        int length = 0, at = 0;
        // Treats the result as a map from position to value and follows it from 0. Since the
        // values are a permutation, the walk does return to 0; an element left in place or a
        // separate smaller cycle would make it shorter than ten.
        do {
            at = ten[static_cast<size_t>(at)];
            ++length;
        } while (at != 0);
        EXPECT_EQ(length, 10) << "one cycle through all ten at millisecond " << ms;

        std::vector<int> again(10);
        std::iota(again.begin(), again.end(), 0);
        UtilHelper::Shuffle(again);
        EXPECT_EQ(again, ten) << "the outcome depends only on the millisecond";
    }
}

} // namespace
