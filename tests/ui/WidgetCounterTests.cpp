// The coin, resource and score counters: counting steps and their timing, grouped numbers, the
// resource filter, and the score widget's modes and game-over evaluation.
#include "engine/platform/Locale.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/SystemTypes.h"
#include "gameplay/progression/Bank.h"
#include "gameplay/progression/ScoreManager.h"
#include "ui/widgets/CounterWidgets.h"

#include "engine/platform/StaticResets.h"
#include "tests/support/Audio.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using TestSupport::WidgetAudio;

using namespace GVGameplay;

namespace {

// Drives the coin, resource and score widgets through their managers and reads the texts they
// show. A test puts saved values in the in-memory store, builds a widget, changes money, a
// resource or the score, and steps the world so that a count can run. The store, the locale, the
// managers and their events are global: SetUp prepares them, TearDown undoes them, and a test that
// starts over halfway has to renew them itself. The score tests extend the same fixture with a
// whole screen of texts and tags.
class WidgetCounterTest : public ::testing::Test {
protected:
    // The store goes in before the statics are reset, so a manager created afterwards finds this
    // test's store. The expected texts rely on the comma grouping of en_US.
    void SetUp() override {
        Vantage::RegisterSystemTypes();
        Engine::Prefs::Install(m_store.get());
        Engine::Locale::SetCurrent("en_US");
        Engine::StaticResets::ResetAll();
    }
    // The world goes first, while the store and the events its widgets use are still in place. The
    // store was installed as a raw pointer, so it has to be detached before the fixture frees it.
    void TearDown() override {
        m_world.reset();
        SimpleBank::MoneyValueChanged.Clear();
        ResourcesManager::ResourceValueChanged.Clear();
        ScoreManager::ScoreChanged.Clear();
        ScoreManager::PlacementChanged.Clear();
        Engine::StaticResets::ResetAll();
        Engine::Locale::SetCurrent(std::nullopt);
        Engine::Prefs::Install(nullptr);
    }
    Engine::Text* MakeText(const std::string& name, Engine::GameObject* parent = nullptr) {
        return m_world->CreateObject(name, parent)->AddComponent<Engine::Text>();
    }
    // A counter as a scene brings it: fields set while its object is off, then switched on.
    template <class W> W* MakeCounter(const std::function<void(W&, Engine::Text*)>& configure) {
        Engine::GameObject* obj = m_world->CreateObject("Counter");
        // Switching the object on draws the first text, so the widget must have its text and
        // framing by then. Callers can read the text without a Step.
        obj->SetActive(false);
        W* widget = obj->AddComponent<W>();
        configure(*widget, MakeText("Value", obj));
        obj->SetActive(true);
        return widget;
    }
    CoinWidget* MakeCoins(std::string prefix = "", std::string suffix = "") {
        return MakeCounter<CoinWidget>([&](CoinWidget& w, Engine::Text* t) {
            w.m_currentMoney = t;
            w.m_currencyPrefix = prefix;
            w.m_currencySuffix = suffix;
        });
    }
    // Steps 10 ms frames until the text stops changing; returns each new text with its frame number.
    std::vector<std::pair<int, std::string>> Run(const Engine::Text& text, int frames) {
        std::vector<std::pair<int, std::string>> seen;
        std::string last = text.GetText();
        // All the given frames are stepped, so the caller must pass enough for the whole count: 0
        // to 100 takes 17 steps of 3 frames, about 51, and is given 80.
        for (int f = 1; f <= frames; ++f) {
            m_world->Step(0.01);
            if (text.GetText() != last) {
                last = text.GetText();
                seen.emplace_back(f, last);
            }
        }
        return seen;
    }

    std::unique_ptr<Engine::PrefsStore> m_store = Engine::PrefsStore::InMemory();
    std::unique_ptr<Engine::World> m_world = std::make_unique<Engine::World>();
};

std::vector<std::string> Texts(const std::vector<std::pair<int, std::string>>& seen) {
    std::vector<std::string> out;
    for (const auto& [frame, text] : seen)
        out.push_back(text);
    return out;
}

TEST_F(WidgetCounterTest, CoinsCountUpInQuarterStepsEvery30Milliseconds) {
    CoinWidget* coins = MakeCoins();
    const Engine::Text& text = *coins->m_currentMoney;
    EXPECT_EQ(text.GetText(), "0");
    SimpleBank::Instance()->AddMoney(100);
    EXPECT_EQ(text.GetText(), "0") << "the count starts from the shown value";

    // Each step is a quarter of what remains, cut to a whole number but at least 1. From 25 the
    // remaining 75 gives 18, hence 43; from 97 the quarter of 3 would be 0, so 1 is added until
    // the target is met.
    auto seen = Run(text, 80);
    EXPECT_EQ(Texts(seen), (std::vector<std::string>{"25", "43", "57", "67", "75", "81", "85", "88", "91",
                                                     "93", "94", "95", "96", "97", "98", "99", "100"}));
    // Neighbours are compared from index 1, so the wait before the first step is not checked.
    // Three 10 ms frames make up the 0.03 s.
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].first - seen[i - 1].first, 3) << "one step every 0.03 s, at " << seen[i].second;

    SimpleBank::Instance()->AddMoney(-100);
    EXPECT_EQ(Texts(Run(text, 12)), (std::vector<std::string>{"75", "57", "43", "33"}))
        << "down the same way";
}

TEST_F(WidgetCounterTest, ASecondChangeFinishesTheRunningCountFirst) {
    CoinWidget* coins = MakeCoins();
    const Engine::Text& text = *coins->m_currentMoney;
    SimpleBank::Instance()->AddMoney(100);
    // Stops in mid-count with 57 still to go. The loop ends only when 43 appears, so a step rule
    // that skips 43 would make this test hang.
    while (text.GetText() != "43")
        m_world->Step(0.01);
    SimpleBank::Instance()->AddMoney(100);
    // The text jumps to the old target of 100 inside AddMoney, with no frame stepped. The count to
    // 200 starts from there: 100 / 4 gives 125, then 75 / 4 gives 143.
    EXPECT_EQ(text.GetText(), "100");
    auto seen = Texts(Run(text, 9));
    EXPECT_EQ(seen, (std::vector<std::string>{"125", "143", "157"}));

    // The count to 200 stands at 157 here. Passing false as the second argument, as done further
    // down, drops a running count and writes the value at once.
    coins->SetValue(200, true);
    EXPECT_EQ(text.GetText(), "157") << "the same target moves nothing";
    coins->SetValue(300, true);
    EXPECT_EQ(text.GetText(), "200") << "a new target jumps to the previous one";
    coins->SetValue(5, false);
    EXPECT_EQ(text.GetText(), "5");
    EXPECT_TRUE(Run(text, 9).empty());
}

TEST_F(WidgetCounterTest, NumbersAreGroupedAndFramed) {
    // The balance is stored as text and has to be there before the first counter is made, because
    // the counter shows it as soon as it is switched on.
    m_store->SetString("Bank", "1234567");
    CoinWidget* plain = MakeCoins();
    EXPECT_EQ(plain->m_currentMoney->GetText(), "1,234,567");
    CoinWidget* framed = MakeCoins("$", " coins");
    EXPECT_EQ(framed->m_currentMoney->GetText(), "$1,234,567 coins");
    SimpleBank::Instance()->OverrideMoney(-9876543210LL);
    framed->SetValue(-9876543210LL, false);
    EXPECT_EQ(framed->m_currentMoney->GetText(), "$-9,876,543,210 coins");

    m_world->Destroy(&plain->Owner());
    m_world->Step(0.01);
    SimpleBank::Instance()->AddMoney(1); // the destroyed counter is no longer subscribed
    EXPECT_EQ(SimpleBank::MoneyValueChanged.Count(), 1u);
}

TEST_F(WidgetCounterTest, TheCountingResumesAfterTheCounterIsShownAgain) {
    CoinWidget* coins = MakeCoins();
    coins->Owner().SetActive(false);
    coins->Owner().SetActive(true);
    SimpleBank::Instance()->AddMoney(8);
    EXPECT_EQ(Texts(Run(*coins->m_currentMoney, 30)),
              (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8"}));
}

TEST_F(WidgetCounterTest, AResourceCounterFollowsItsOwnResourceOnly) {
    ResourcesManager& res = *ResourcesManager::Instance();
    res.RegisterResource("Gem");
    res.RegisterResource("Wood");
    res.OverrideValue("Gem", 2000);
    ResourcesWidget* gems = MakeCounter<ResourcesWidget>([](ResourcesWidget& w, Engine::Text* t) {
        w.m_currentValue = t;
        w.m_resource = "Gem";
        w.m_resourcePrefix = "x";
    });
    const Engine::Text& text = *gems->m_currentValue;
    EXPECT_EQ(text.GetText(), "x2,000");
    // ResourceValueChanged is shared by all resources, so the widget has to filter by m_resource.
    // Ten frames are enough for three steps to show if it does not.
    res.Add("Wood", 50);
    EXPECT_TRUE(Run(text, 10).empty());
    res.Add("Gem", 4);
    EXPECT_EQ(Texts(Run(text, 30)), (std::vector<std::string>{"x2,001", "x2,002", "x2,003", "x2,004"}));
    m_world->Destroy(&gems->Owner());
    m_world->Step(0.01);
    EXPECT_EQ(ResourcesManager::ResourceValueChanged.Count(), 0u);
}

TEST_F(WidgetCounterTest, AResourceCounterNeedsItsResourceRegistered) {
    EXPECT_THROW(MakeCounter<ResourcesWidget>([](ResourcesWidget& w, Engine::Text* t) {
                     w.m_currentValue = t;
                     w.m_resource = "Missing";
                 }),
                 std::out_of_range);
}

// ---- ScoreWidget ----

struct ScoreScreen {
    // Plain pointers into m_world, which owns the objects. They go stale when the world is
    // replaced, so each case builds its own screen.
    ScoreWidget* widget;
    Engine::Text *score, *best, *session;
    Engine::GameObject *bestTag, *dailyTag, *hideOnBest, *hideOnSessionBest;
};

class WidgetScoreTest : public WidgetCounterTest {
protected:
    // Saved best B, run best R and a game in progress with score S.
    void Records(int s, int b, int r) {
        // The key is bestScore followed by the placement, and Detaulf is the placement in force at
        // the start, so the spelling must match. UpdateScores commits r as the run best; callers
        // keep r no higher than b, so the saved best stays at b. s is set last so that it stays
        // uncommitted.
        m_store->SetInt("bestScoreDetaulf", b);
        ScoreManager& m = *ScoreManager::Instance();
        m.SetScore(r);
        m.UpdateScores();
        m.SetScore(s);
    }
    // Unlike MakeCounter, this adds the widget to an object that is already on. The fields are set
    // before the first Step, on which the widget starts and draws, so callers must step once
    // before checking the texts.
    ScoreScreen MakeScreen(ScoreWidget::TYPE where, bool useUpdatedRecords = false) {
        Engine::GameObject* obj = m_world->CreateObject("Screen");
        ScoreScreen s{};
        s.widget = obj->AddComponent<ScoreWidget>();
        s.score = MakeText("Score", obj);
        s.best = MakeText("Best", obj);
        s.session = MakeText("Session", obj);
        s.bestTag = m_world->CreateObject("BestTag", obj);
        s.dailyTag = m_world->CreateObject("DailyTag", obj);
        s.hideOnBest = m_world->CreateObject("HideOnBest", obj);
        s.hideOnSessionBest = m_world->CreateObject("HideOnSessionBest", obj);
        ScoreWidget& w = *s.widget;
        w.m_where = where;
        w.m_score = s.score;
        w.m_bestScore = s.best;
        w.m_sessionBestScore = s.session;
        w.m_suffix = " pts";
        w.m_useUpdatedRecords = useUpdatedRecords;
        w.m_bestTag = s.bestTag;
        w.m_dailyBestTag = s.dailyTag;
        w.m_toDisableOnBest = {s.hideOnBest};
        w.m_toDisableOnSessionBest = {s.hideOnSessionBest};
        return s;
    }
};

TEST_F(WidgetScoreTest, GameOverMarksTheRecordsAndCommitsTheScore) {
    struct Case {
        int s, b, r;
        bool useUpdatedRecords;
        // These are the expected ActiveSelf values, so false under hideOnBest means hidden. A
        // score of 95 against a best of 100 and a run best of 90 beats just the run: the daily tag
        // shows, hideOnSessionBest goes, and the run best becomes 95.
        bool bestTag, dailyTag, hideOnBest, hideOnSessionBest;
        int bestAfter, runBestAfter;
    } cases[] = {
        {120, 100, 90, false, true, false, false, false, 120, 120},
        {120, 100, 90, true, true, false, false, false, 120, 120},
        {95, 100, 90, false, false, true, true, false, 100, 95},
        {80, 100, 90, false, false, false, true, true, 100, 90},
        {100, 100, 100, false, false, false, true, true, 100, 100}, // equal is no record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "S " << c.s << " B " << c.b << " R " << c.r << " updated " << c.useUpdatedRecords);
        // The cases share one test body, so world, store and statics are renewed by hand;
        // otherwise the run best of 120 from one case would still stand in the next.
        m_world = std::make_unique<Engine::World>();
        m_store->DeleteAll();
        Engine::StaticResets::ResetAll();
        WidgetAudio audio(*m_world);
        Records(c.s, c.b, c.r);
        ScoreScreen s = MakeScreen(ScoreWidget::TYPE::GAMEOVER, c.useUpdatedRecords);
        m_world->Step(1.0 / 60);
        ASSERT_TRUE(s.widget->Started());
        EXPECT_EQ(audio.TakePlayed(), c.bestTag ? audio.newRecord : nullptr)
            << "NewRecord on a new best only";
        EXPECT_EQ(s.bestTag->ActiveSelf(), c.bestTag);
        EXPECT_EQ(s.dailyTag->ActiveSelf(), c.dailyTag);
        EXPECT_EQ(s.hideOnBest->ActiveSelf(), c.hideOnBest);
        EXPECT_EQ(s.hideOnSessionBest->ActiveSelf(), c.hideOnSessionBest);
        EXPECT_EQ(s.score->GetText(), std::to_string(c.s) + " pts") << "the values read before the commit";
        EXPECT_EQ(s.best->GetText(), std::to_string(c.b) + " pts");
        EXPECT_EQ(s.session->GetText(), std::to_string(c.r) + " pts");
        ScoreManager& m = *ScoreManager::Instance();
        EXPECT_EQ(m.Score(), 0);
        EXPECT_EQ(m.BestScore(), c.bestAfter);
        EXPECT_EQ(m.BestSessionScore(), c.runBestAfter);
    }
}

TEST_F(WidgetScoreTest, ShowingTheGameOverScreenAgainEvaluatesAfresh) {
    Records(120, 100, 90);
    WidgetAudio audio(*m_world);
    ScoreScreen s = MakeScreen(ScoreWidget::TYPE::GAMEOVER);
    m_world->Step(1.0 / 60);
    EXPECT_EQ(audio.TakePlayed(), audio.newRecord);
    s.widget->Owner().SetActive(false);
    // Switching on again evaluates at once, with no Step. The score was committed and is now 0,
    // which beats neither record of 120, so the tag goes and the hidden objects come back.
    s.widget->Owner().SetActive(true);
    EXPECT_EQ(audio.TakePlayed(), nullptr);
    EXPECT_EQ(s.score->GetText(), "0 pts");
    EXPECT_EQ(s.best->GetText(), "120 pts");
    EXPECT_EQ(s.session->GetText(), "120 pts");
    EXPECT_FALSE(s.bestTag->ActiveSelf());
    EXPECT_FALSE(s.dailyTag->ActiveSelf());
    EXPECT_TRUE(s.hideOnBest->ActiveSelf());
    EXPECT_TRUE(s.hideOnSessionBest->ActiveSelf());
}

TEST_F(WidgetScoreTest, TheGameScreenFollowsTheScoreAndEveryScreenThePlacement) {
    Records(0, 50, 20);
    m_store->SetInt("bestScoreHard", 70);
    ScoreScreen game = MakeScreen(ScoreWidget::TYPE::GAME);
    ScoreScreen start = MakeScreen(ScoreWidget::TYPE::START);
    start.widget->m_bestTag = nullptr; // tags are only the game-over screen's
    start.widget->m_score = nullptr;   // a text that is not set is skipped
    m_world->Step(1.0 / 60);
    EXPECT_EQ(game.score->GetText(), "0 pts");
    EXPECT_EQ(game.best->GetText(), "50 pts");
    EXPECT_EQ(game.session->GetText(), "20 pts");
    EXPECT_EQ(start.best->GetText(), "50 pts");

    ScoreManager& m = *ScoreManager::Instance();
    m.AddScore(15);
    EXPECT_EQ(game.score->GetText(), "15 pts");
    EXPECT_EQ(start.score->GetText(), "") << "only the game screen follows the score";

    // Records are kept per placement: Hard brings its own saved 70 and has no run best yet, and
    // the score of 15 is dropped.
    m.ChangePlacement("Hard");
    EXPECT_EQ(game.score->GetText(), "0 pts");
    EXPECT_EQ(game.best->GetText(), "70 pts");
    EXPECT_EQ(game.session->GetText(), "0 pts");
    EXPECT_EQ(start.best->GetText(), "70 pts");

    m_world->Destroy(&game.widget->Owner());
    m_world->Step(1.0 / 60);
    m.AddScore(1); // no handler of the destroyed widget is left
    m.ChangePlacement("Detaulf");
    EXPECT_EQ(start.best->GetText(), "50 pts");
}

// The widgets as a screen file describes them: type names, field names, enumeration names, references.
TEST_F(WidgetScoreTest, AScreenFileWiresTheWidgets) {
    Records(7, 3, 2);
    m_world->Assets().AddSceneDocument("Hud", Engine::Json::parse(R"({"objects": [
        {"id": 1, "name": "Hud", "components": [
            {"type": "GVGameplay.ScoreWidget", "fields": {"m_where": "GAMEOVER", "m_score": 2, "m_suffix": "!",
                "m_bestTag": 3, "m_toDisableOnBest": [3]}},
            {"type": "GVGameplay.CoinWidget", "fields": {"m_currentMoney": 4, "m_currencyPrefix": "$",
                "m_valueInterpSpeed": 2}}]},
        {"id": 2, "name": "Score", "parent": 1, "components": [{"type": "Text"}]},
        {"id": 3, "name": "Tag", "parent": 1},
        {"id": 4, "name": "Coins", "parent": 1, "components": [{"type": "Text"}]}
    ]})"));
    m_store->SetString("Bank", "12345");
    // A number is read according to its field: 2 in m_score is an object id and becomes that
    // object's Text, while 2 in m_valueInterpSpeed stays a number. Objects 2 to 4 are listed after
    // the components that refer to them, so loading has to cope with forward references.
    m_world->LoadSceneNow("Hud");
    m_world->Step(1.0 / 60);
    Engine::GameObject* hud = m_world->FindObject("Hud");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->GetComponent<CoinWidget>()->m_valueInterpSpeed, 2);
    EXPECT_EQ(m_world->FindObject("Coins")->GetComponent<Engine::Text>()->GetText(), "$12,345");
    EXPECT_EQ(m_world->FindObject("Score")->GetComponent<Engine::Text>()->GetText(), "7!");
    Engine::GameObject* tag = m_world->FindObject("Tag", true);
    ASSERT_NE(tag, nullptr);
    EXPECT_FALSE(tag->ActiveSelf()) << "shown as the best tag, then hidden by the list, which comes later";
}

} // namespace
