// Experience levels against a threshold table, in both counting modes, and the manager that saves them
// and announces changes.
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/StaticResets.h"
#include "engine/scene/World.h"
#include "game/SystemTypes.h"
#include "gameplay/progression/Experience.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using GVGameplay::ExpData;
using GVGameplay::Experience;
using GVGameplay::ExperienceManager;

namespace {

// Checks Experience, which counts XP against a table of thresholds, together with
// ExperienceManager, which feeds it, saves it and announces the outcome through static events.
// XpRecorder collects those announcements. MakeManager puts both components on one object, because
// the manager needs an Experience beside it. Tests then call GiveXP and compare level, XP and
// progress with the table. Restart drops the world and the static state but keeps the store, so
// whatever is still known afterwards was saved.
struct XpRecorder {
    std::vector<float> progress;
    std::vector<int> levels;
    void OnXP(float v) { progress.push_back(v); }
    void OnLevel(int v) { levels.push_back(v); }
};

// Entry i holds the XP at which level i is finished. With {100, 250, 500} level 0 ends at 100, and
// the levels run from 0 to 2.
std::shared_ptr<ExpData> Table(std::vector<int> thresholds) {
    auto data = std::make_shared<ExpData>();
    for (int t : thresholds)
        data->levelData.push_back({t});
    return data;
}

class ExperienceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vantage::RegisterSystemTypes();
        Engine::Prefs::Install(m_store.get());
        Engine::StaticResets::ResetAll();
        ExperienceManager::XPChanged.Subscribe(&m_rec, &XpRecorder::OnXP);
        ExperienceManager::LevelUp.Subscribe(&m_rec, &XpRecorder::OnLevel);
    }
    void TearDown() override {
        ExperienceManager::XPChanged.Clear();
        ExperienceManager::LevelUp.Clear();
        Engine::StaticResets::ResetAll();
        Engine::Prefs::Install(nullptr);
    }
    // The manager object as a scene would bring it: both components set up, then switched on.
    ExperienceManager& MakeManager(bool accumulative, bool save,
                                   std::vector<int> thresholds = {100, 250, 500}) {
        Engine::GameObject* obj = m_world->CreateObject("Experience");
        // The object is inactive while it is put together, so the table, the counting mode and the
        // save flag are in place before start-up reads them.
        obj->SetActive(false);
        Experience* xp = obj->AddComponent<Experience>();
        xp->m_xpData = Table(std::move(thresholds));
        xp->m_accumulativeXP = accumulative;
        obj->AddComponent<ExperienceManager>()->m_saveBetweenBoots = save;
        obj->SetActive(true);
        return *ExperienceManager::Instance();
    }
    // A new run of the application: a new world, the singleton forgotten, the store kept.
    void Restart() {
        // The world goes first, so its components are torn down before the static state is
        // forgotten.
        m_world.reset();
        Engine::StaticResets::ResetAll();
        m_world = std::make_unique<Engine::World>();
    }

    std::unique_ptr<Engine::PrefsStore> m_store = Engine::PrefsStore::InMemory();
    std::unique_ptr<Engine::World> m_world = std::make_unique<Engine::World>();
    XpRecorder m_rec;
};

TEST_F(ExperienceTest, ALevelUpInEachCountingMode) {
    struct Case {
        bool accumulative;
        // Both cases give 120 XP against a threshold of 100. Accumulative keeps the total, so
        // progress is (120 - 100) / (250 - 100) = 2/15. Per level takes the 100 off, leaving 20,
        // and progress is 20 / 250 = 0.08.
        int xpAfter;
        float progress;
    } cases[] = {{true, 120, 2.0f / 15.0f}, {false, 20, 0.08f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accumulative ? "accumulative" : "per level");
        Restart();
        // Cleared in place, since the events point at this object. The subscriptions made in SetUp
        // are still there after Restart.
        m_rec = {};
        ExperienceManager& m = MakeManager(c.accumulative, false);
        EXPECT_EQ(m.Level(), 0);
        // MaxLevel is the number of table entries, one more than the highest level that can be
        // held.
        EXPECT_EQ(m.MaxLevel(), 3);
        m.GiveXP(120);
        EXPECT_EQ(m_rec.levels, std::vector<int>{1});
        EXPECT_EQ(m.Level(), 1);
        EXPECT_EQ(m.CurrentXP(), c.xpAfter);
        ASSERT_EQ(m_rec.progress.size(), 1u);
        EXPECT_FLOAT_EQ(m_rec.progress[0], c.progress);
    }
}

TEST_F(ExperienceTest, AtMostOneLevelPerCall) {
    ExperienceManager& m = MakeManager(true, false);
    // 300 is past both 100 and 250, yet only one level is gained. Progress within level 1 is then
    // (300 - 100) / (250 - 100) = 4/3: it is not cut off at 1.
    m.GiveXP(300);
    EXPECT_EQ(m.Level(), 1);
    EXPECT_EQ(m.CurrentXP(), 300);
    EXPECT_FLOAT_EQ(m.CurrentXPNormalized(), 4.0f / 3.0f);
    // Adding nothing still compares the total with the threshold, and 300 is past 250, so the
    // pending level is gained now.
    m.GiveXP(0);
    EXPECT_EQ(m.Level(), 2);
    EXPECT_EQ(m_rec.levels, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(m_rec.progress.back(), 0.2f); // (300 - 250) / (500 - 250)

    // Negative XP is added like any other amount and takes no level away.
    m.GiveXP(-100);
    // The total of 200 is below the 250 that led to level 2, but the level stays.
    EXPECT_EQ(m.Level(), 2);
    EXPECT_EQ(m.CurrentXP(), 200);
}

TEST_F(ExperienceTest, TheLastThresholdRaisesLevelUpOnceAndThenShowsAFullBar) {
    for (bool accumulative : {true, false}) {
        SCOPED_TRACE(accumulative ? "accumulative" : "per level");
        Restart();
        m_rec = {};
        m_store->DeleteAll();
        ExperienceManager& m = MakeManager(accumulative, true, {100, 200});
        m.GiveXP(100); // level 1, the last
        ASSERT_EQ(m.Level(), 1);
        // The amounts differ so that both modes end at 250, past the threshold of 200:
        // accumulative has 100 + 150, while per level had used up its first 100 and has 0 + 250.
        m.GiveXP(accumulative ? 150 : 250); // past the last threshold
        EXPECT_EQ(m.Level(), 1) << "capped at the last entry";
        // The second 1 is the announcement for passing the last threshold. The level number itself
        // does not move.
        EXPECT_EQ(m_rec.levels, (std::vector<int>{1, 1}));
        EXPECT_EQ(m_rec.progress.back(), 1.0f);
        // Later gains are still counted but gain nothing more, and the bar stays full.
        for (int xp : {0, 300, 300})
            m.GiveXP(xp);
        EXPECT_EQ(m_rec.levels, (std::vector<int>{1, 1}));
        // 250 + 0 + 300 + 300 = 850 in both modes, so per-level counting takes nothing off once
        // the last threshold is passed.
        EXPECT_EQ(m.CurrentXP(), 850);
        EXPECT_EQ(m.Level(), 1);
        EXPECT_EQ(m_rec.progress.back(), 1.0f);
        // The next start is past the last threshold too: no level-up again, the bar full.
        for (int run = 0; run < 2; ++run) {
            Restart();
            m_rec = {};
            ExperienceManager& again = MakeManager(accumulative, true, {100, 200});
            // Worked out at start-up from the saved level and XP. The second run repeats the check
            // after the first has saved a still larger total.
            EXPECT_TRUE(again.Owner().GetComponent<Experience>()->PastLastLevel());
            again.GiveXP(500);
            EXPECT_TRUE(m_rec.levels.empty());
            // The single entry comes from GiveXP, so loading saved progress announces nothing by
            // itself.
            EXPECT_EQ(m_rec.progress, std::vector<float>{1.0f});
        }
    }
}

TEST_F(ExperienceTest, SavingWritesEveryChangeAndLoadsAtTheNextStart) {
    ExperienceManager& m = MakeManager(true, true);
    m.GiveXP(50);
    EXPECT_EQ(m_store->GetInt("current_xp"), 50);
    EXPECT_FALSE(m_store->HasKey("current_level")) << "the level is written only when it changes";
    m.GiveXP(70);
    EXPECT_EQ(m_store->GetInt("current_level"), 1);
    EXPECT_EQ(m_store->GetInt("current_xp"), 120);

    // The store is changed behind the manager, which goes by its own 120 and writes that back.
    m_store->SetInt("current_xp", 999);
    m.GiveXP(0);
    EXPECT_EQ(m_store->GetInt("current_xp"), 120) << "GiveXP(0) rewrites the XP";
    EXPECT_EQ(m_rec.progress.size(), 3u) << "and announces the progress";

    Restart();
    ExperienceManager& again = MakeManager(true, true);
    EXPECT_EQ(again.Level(), 1);
    EXPECT_EQ(again.CurrentXP(), 120);
    EXPECT_FLOAT_EQ(again.CurrentXPNormalized(), 2.0f / 15.0f);
}

TEST_F(ExperienceTest, WithoutSavingNothingIsReadOrWritten) {
    m_store->SetInt("current_level", 2);
    m_store->SetInt("current_xp", 400);
    ExperienceManager& m = MakeManager(true, false);
    EXPECT_EQ(m.Level(), 0);
    EXPECT_EQ(m.CurrentXP(), 0);
    // Emptied so that a key found at the end could only have been written by the manager. The 150
    // XP crosses the first threshold, so a level-up is covered too.
    m_store->DeleteAll();
    m.GiveXP(150);
    EXPECT_TRUE(m_store->Keys().empty());
}

TEST_F(ExperienceTest, BadLevelsAndAMissingExperienceFailClearly) {
    Engine::GameObject* obj = m_world->CreateObject("Loose");
    Experience* xp = obj->AddComponent<Experience>();
    EXPECT_FALSE(xp->Initialized()) << "no table yet";
    EXPECT_THROW(xp->Init(0, 0), std::invalid_argument);
    xp->m_xpData = Table({100, 250, 500});
    // Three entries allow levels 0 to 2, so 3 is already outside the table.
    EXPECT_THROW(xp->Init(3, 0), std::out_of_range);
    EXPECT_THROW(xp->Init(-1, 0), std::out_of_range);
    xp->Init(2, 10);
    EXPECT_EQ(xp->Level(), 2);

    // A saved level beyond a (shorter) table puts the player on its last level.
    {
        Restart();
        // Where Init throws for a level outside the table, a saved one is lowered to the last
        // level, here from 7 to 2, with a warning.
        m_store->SetInt("current_level", 7);
        Engine::LogCapture log;
        ExperienceManager& m = MakeManager(true, true);
        EXPECT_EQ(m.Level(), 2);
        EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "saved level 7"));
    }

    Restart();
    Engine::LogCapture log;
    ExperienceManager* alone = ExperienceManager::Instance(); // created without an Experience
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "needs an Experience"));
    // The manager still exists after the logged error, but using it without an Experience throws.
    EXPECT_THROW(alone->GiveXP(10), std::logic_error);
}

} // namespace
