// Level progress kept in the preference store under "CurrentLevel".
#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"
#include "game/GameProgressManager.h"
#include "game/SystemTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using GVGameplay::GameProgressManager;

class GameProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vantage::RegisterSystemTypes();
        m_store = Engine::PrefsStore::InMemory();
        Engine::Prefs::Install(m_store.get());
        NewRun();
    }
    void TearDown() override {
        m_world.reset();
        GameProgressManager::ResetForTests();
        Engine::Prefs::Install(nullptr);
    }
    // A new run of the game over the same preference store.
    void NewRun() {
        m_world.reset();
        GameProgressManager::ResetForTests();
        m_world.emplace();
    }

    std::unique_ptr<Engine::PrefsStore> m_store;
    std::optional<Engine::World> m_world;
};

TEST_F(GameProgressTest, FirstRunStartsAtLevelZeroWithoutStoringIt) {
    EXPECT_EQ(GameProgressManager::Level(), 0);
    EXPECT_FALSE(m_store->HasKey("CurrentLevel"));
    EXPECT_TRUE(GameProgressManager::isTemporaryInstance());
}

TEST_F(GameProgressTest, CompletedLevelIsStoredAtOnceAndSurvivesARun) {
    m_store->SetInt("CurrentLevel", 4);
    m_store->Save();
    EXPECT_EQ(GameProgressManager::Level(), 4);
    GameProgressManager::Instance()->LevelCompleted();
    EXPECT_EQ(GameProgressManager::Level(), 5);
    EXPECT_EQ(m_store->GetInt("CurrentLevel", -1), 5);
    // Written with a plain set: the store decides when it reaches disk.
    EXPECT_TRUE(m_store->Dirty());
    NewRun();
    EXPECT_EQ(GameProgressManager::Level(), 5);
}

TEST_F(GameProgressTest, SetLevelResetsMemoryAndStore) {
    m_store->SetInt("CurrentLevel", 12);
    EXPECT_EQ(GameProgressManager::Level(), 12);
    GameProgressManager::Instance()->SetLevel(0);
    EXPECT_EQ(GameProgressManager::Level(), 0);
    EXPECT_EQ(m_store->GetInt("CurrentLevel", -1), 0);
    NewRun();
    EXPECT_EQ(GameProgressManager::Level(), 0);
}

TEST_F(GameProgressTest, StoredValueIsReadOnceAtInitialisation) {
    EXPECT_EQ(GameProgressManager::Level(), 0);
    m_store->SetInt("CurrentLevel", 9);
    EXPECT_EQ(GameProgressManager::Level(), 0);
}
