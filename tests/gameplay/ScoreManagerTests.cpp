// The score of the game in progress, the saved all-time bests and the run's bests, per placement.
#include "engine/platform/Prefs.h"
#include "engine/platform/StaticResets.h"
#include "engine/scene/World.h"
#include "game/SystemTypes.h"
#include "gameplay/progression/ScoreManager.h"

#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using GVGameplay::ScoreManager;

namespace {

// Keeps the announced scores in call order, so tests can check both how often the event fired and
// with which values.
struct ScoreRecorder {
    std::vector<int> scores;
    int placementChanges = 0;
    void OnScore(int v) { scores.push_back(v); }
    void OnPlacement() { ++placementChanges; }
};

class ScoreManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vantage::RegisterSystemTypes();
        // The in-memory store is installed before a test asks for the manager, so saved bests
        // never come from real preferences. The fixture owns the store, and TearDown uninstalls it
        // before m_store is destroyed.
        Engine::Prefs::Install(m_store.get());
        Engine::StaticResets::ResetAll();
        ScoreManager::ScoreChanged.Subscribe(&m_rec, &ScoreRecorder::OnScore);
        ScoreManager::PlacementChanged.Subscribe(&m_rec, &ScoreRecorder::OnPlacement);
    }
    void TearDown() override {
        ScoreManager::ScoreChanged.Clear();
        ScoreManager::PlacementChanged.Clear();
        Engine::StaticResets::ResetAll();
        Engine::Prefs::Install(nullptr);
    }
    // Gives the default placement a saved best and this run a best, through the manager's own paths.
    ScoreManager& WithRecords(int best, int runBest) {
        // Stored before the manager is asked for, so that it finds the saved best. The key is
        // "bestScore" followed by the placement name.
        m_store->SetInt("bestScoreDetaulf", best);
        ScoreManager& m = *ScoreManager::Instance();
        m.SetScore(runBest);
        // Turns the score into the run best and sets the score back to 0. A runBest above best
        // would also raise the saved best, so callers keep it at or below.
        m.UpdateScores();
        // Drops the announcement that SetScore made above, so tests start with an empty record.
        m_rec.scores.clear();
        return m;
    }

    std::unique_ptr<Engine::PrefsStore> m_store = Engine::PrefsStore::InMemory();
    Engine::World m_world;
    ScoreRecorder m_rec;
};

TEST_F(ScoreManagerTest, AFreshInstallationHasNoRecords) {
    ScoreManager& m = *ScoreManager::Instance();
    // This spelling is part of the saved key "bestScoreDetaulf"; changing it would leave existing
    // bests unread.
    EXPECT_EQ(m.ScorePlacement(), "Detaulf");
    EXPECT_EQ(m.Score(), 0);
    EXPECT_EQ(m.BestScore(), 0);
    EXPECT_EQ(m.BestSessionScore(), 0);
    EXPECT_EQ(m.GetBestScore("NeverPlayed"), 0);
    EXPECT_EQ(m.Owner().Name(), "GVGameplay.ScoreManager");
}

TEST_F(ScoreManagerTest, AddScoreAlwaysAnnouncesAndSetScoreOnlyOnAChange) {
    ScoreManager& m = *ScoreManager::Instance();
    // Adding 0 is still announced. The running score goes 0, 7, 5, then SetScore(5) stays silent
    // and SetScore(9) fires, which gives the four values below.
    m.AddScore(0);
    m.AddScore(7);
    m.AddScore(-2);
    m.SetScore(5); // unchanged
    m.SetScore(9);
    EXPECT_EQ(m_rec.scores, (std::vector<int>{0, 7, 5, 9}));
    EXPECT_EQ(m.Score(), 9);

    // One more point does not fit an int. AddScore must throw before it changes the score, so
    // INT_MAX is still there afterwards.
    m.SetScore(INT_MAX);
    EXPECT_THROW(m.AddScore(1), std::out_of_range);
    EXPECT_EQ(m.Score(), INT_MAX);
}

TEST_F(ScoreManagerTest, UpdateScoresRaisesOnlyStrictlyBeatenRecords) {
    // The two records move independently. With best 10 and run best 5, a score of 12 raises both
    // and writes the store, 7 raises only the run best, and 3 raises neither.
    struct Case {
        int best, runBest, score;
        int expectedBest, expectedRunBest;
        bool bestWritten;
    } cases[] = {
        {10, 5, 10, 10, 10, false},  // equal to the best: only the run best moves
        {10, 10, 10, 10, 10, false}, // equal to both: nothing
        {10, 5, 12, 12, 12, true},   {10, 5, 7, 10, 7, false}, {10, 5, 3, 10, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "best " << c.best << " run " << c.runBest << " score " << c.score);
        // Clears the store and the static state together, so no record of the previous case
        // reaches the next one.
        m_store->DeleteAll();
        Engine::StaticResets::ResetAll();
        Engine::World world;
        ScoreManager& m = WithRecords(c.best, c.runBest);
        m_store->DeleteKey("bestScoreDetaulf"); // so a write is seen
        m.SetScore(c.score);
        m_rec.scores.clear();
        m.UpdateScores();
        // The key was deleted above, so a best of 10 in the cases that write nothing shows that
        // the manager holds the value itself and does not read it again.
        EXPECT_EQ(m.BestScore(), c.expectedBest);
        EXPECT_EQ(m.BestSessionScore(), c.expectedRunBest);
        EXPECT_EQ(m.Score(), 0);
        EXPECT_TRUE(m_rec.scores.empty()) << "the reset is not announced";
        EXPECT_EQ(m_store->HasKey("bestScoreDetaulf"), c.bestWritten);
        if (c.bestWritten) {
            EXPECT_EQ(m_store->GetInt("bestScoreDetaulf"), c.expectedBest);
        }
    }
}

TEST_F(ScoreManagerTest, PlacementsKeepTheirOwnRecords) {
    m_store->SetInt("bestScoreHard", 40);
    ScoreManager& m = WithRecords(10, 5);

    // A game in progress, so that a needless reset by the call below would show.
    m.SetScore(3);
    m.ChangePlacement("Detaulf");
    EXPECT_EQ(m_rec.placementChanges, 0);
    EXPECT_EQ(m.Score(), 3) << "the same placement changes nothing";

    EXPECT_EQ(m.GetBestScore("Hard"), 40) << "other placements read the store";
    m.ChangePlacement("Hard");
    EXPECT_EQ(m_rec.placementChanges, 1);
    EXPECT_EQ(m.ScorePlacement(), "Hard");
    EXPECT_EQ(m.Score(), 0);
    EXPECT_EQ(m.BestScore(), 40);
    // Hard has a saved best but has not been played in this run, so its run best starts at 0.
    EXPECT_EQ(m.BestSessionScore(), 0);
    EXPECT_EQ(m.GetBestScore(), 40);
    EXPECT_EQ(m.GetBestScore("Detaulf"), 10);

    // 20 is below Hard's saved 40, so only the run best changes and the store still holds 40 at
    // the end.
    m.SetScore(20);
    m.UpdateScores();
    EXPECT_EQ(m.BestSessionScore(), 20);
    m.ChangePlacement("Detaulf");
    EXPECT_EQ(m.BestSessionScore(), 5) << "the run best of a placement comes back";
    EXPECT_EQ(m.BestScore(), 10);
    m.ChangePlacement("Hard");
    EXPECT_EQ(m.BestSessionScore(), 20);
    // Counts the moves to Hard, back to Detaulf and to Hard again; the call with the same
    // placement is not among them.
    EXPECT_EQ(m_rec.placementChanges, 3);
    EXPECT_EQ(m_store->GetInt("bestScoreHard"), 40);
}

} // namespace
