// Level progress kept in the preference store under "CurrentLevel".
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/StaticResets.h"
#include "engine/scene/World.h"
#include "game/GameProgressManager.h"
#include "game/SystemTypes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>

using GVGameplay::GameProgressManager;

// Checks how the level number moves between GameProgressManager's memory and the preference store.
// NewRun imitates a restart: the world and the static state are dropped while the store object
// stays, so a level seen afterwards must have come from the store. The manager reads the store
// once, when it initialises, so the tests write a starting value before the first Level() call or
// follow the write with NewRun.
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
        Engine::StaticResets::ResetAll();
        // Prefs was handed a raw pointer to m_store, which dies with the fixture after TearDown,
        // so it is detached here.
        Engine::Prefs::Install(nullptr);
    }
    // A new run of the game over the same preference store and data folder.
    void NewRun() {
        m_world.reset();
        // The data folder is read before the resets and put back after them, so a folder chosen by
        // a test carries over into the next run.
        const std::filesystem::path data = Engine::Application::PersistentDataPath();
        Engine::StaticResets::ResetAll();
        Engine::Application::SetPersistentDataPath(data);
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
    // Nothing has called Save since the level became 5. It survives because the same in-memory
    // store object serves both runs.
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
    // The manager has already taken the missing key as level 0, so a value written behind its back
    // goes unnoticed.
    m_store->SetInt("CurrentLevel", 9);
    EXPECT_EQ(GameProgressManager::Level(), 0);
}

namespace {

// The files in the folder whose names start with the prefix, with their contents.
std::vector<std::string> FileTexts(const std::filesystem::path& dir, const std::string& prefix) {
    std::vector<std::string> texts;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // rfind with position 0 can match only at the start of the name, which makes this a
        // starts-with test.
        if (entry.path().filename().string().rfind(prefix, 0) != 0)
            continue;
        std::ifstream in(entry.path());
        std::stringstream ss;
        ss << in.rdbuf();
        texts.push_back(ss.str());
    }
    return texts;
}

} // namespace

// A stored level that no writer makes stops nothing: it is logged as damage, its text is kept in the
// data folder, and play starts from the first level.
TEST_F(GameProgressTest, ImpossibleStoredLevelIsDamageAndPlayStartsFromZero) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantage_progress_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir);
    // Each case pairs the text expected in the log and in the kept record with the write that
    // causes the damage: a negative number, the smallest int, and a string where a number belongs.
    const std::vector<std::pair<std::string, std::function<void()>>> damages = {
        {"-5", [&] { m_store->SetInt("CurrentLevel", -5); }},
        {std::to_string(std::numeric_limits<int>::min()),
         [&] { m_store->SetInt("CurrentLevel", std::numeric_limits<int>::min()); }},
        {"seven", [&] { m_store->SetString("CurrentLevel", "seven"); }},
    };
    for (const auto& [text, damage] : damages) {
        SCOPED_TRACE(text);
        // Records left by the previous case would otherwise be listed too, and the check below
        // expects exactly one file.
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            std::filesystem::remove(entry.path());
        damage();
        // The damage is noticed only when a manager initialises, so the previous one has to be
        // forgotten first.
        NewRun();
        Engine::LogCapture log;
        EXPECT_EQ(GameProgressManager::Level(), 0);
        EXPECT_TRUE(
            log.Contains(Engine::LogType::Error, "\"" + text + "\" under \"CurrentLevel\" is damaged"));
        EXPECT_EQ(FileTexts(dir, "damaged_record_CurrentLevel_"), std::vector<std::string>{text});
        // The bad value is also replaced in the store by 0, which is why LevelCompleted then leads
        // to 1 in the next run.
        EXPECT_EQ(m_store->GetInt("CurrentLevel", -1), 0);
        // Play goes on from there, and the next run is clean.
        GameProgressManager::Instance()->LevelCompleted();
        NewRun();
        EXPECT_EQ(GameProgressManager::Level(), 1);
        // The capture spans both runs of this case, so a count of 1 means the second run read its
        // level without another complaint.
        EXPECT_EQ(log.Count(Engine::LogType::Error), 1);
    }
    Engine::Application::Reset();
    std::filesystem::remove_all(dir);
}

TEST_F(GameProgressTest, NegativeSetLevelIsRefusedAndTheLastLevelStopsGrowing) {
    GameProgressManager::Instance()->SetLevel(3);
    // The refusal comes before any change: memory and store both still hold 3.
    EXPECT_THROW(GameProgressManager::Instance()->SetLevel(-1), std::invalid_argument);
    EXPECT_EQ(GameProgressManager::Level(), 3);
    EXPECT_EQ(m_store->GetInt("CurrentLevel", -1), 3);

    const int last = std::numeric_limits<int>::max();
    GameProgressManager::Instance()->SetLevel(last);
    // Adding 1 to the largest int would overflow, so completing that level leaves the number as it
    // is. The second call shows that it stays there.
    GameProgressManager::Instance()->LevelCompleted();
    GameProgressManager::Instance()->LevelCompleted();
    EXPECT_EQ(GameProgressManager::Level(), last);
    EXPECT_EQ(m_store->GetInt("CurrentLevel", -1), last);
}
