// Whole games in the test process: the game started on a data folder with every engine log entry
// recorded, stepped, quit and torn down; and the preference database read and written behind its back.
#pragma once

#include "app/runner/Game.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/StaticResets.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace TestSupport {

// The data folder of a game that carries only the bootstrap (the save store, the use statistics and
// the audio manager start from it): every bucket record is read at start-up.
inline const fs::path CORE_ASSETS = fs::path(VANTAGE_SOURCE_DIR) / "tests/fixtures/reliability/core";

// Everything logged while a game ran.
struct GameRun {
    bool started = false; // the game was built and stepped its frames
    std::string failure;  // what the game threw, when it did not start
    std::vector<Engine::LogEntry> log;

    // Whether one error names every part.
    bool ErrorMentions(std::initializer_list<std::string> parts) const;
    // The errors, one a line, for a failure message.
    std::string Errors() const;
};

// Starts the game on the data folder, steps the frames, quits (which saves) and tears it down.
GameRun PlayGame(const fs::path& dataDir, const fs::path& assetsDir, int frames = 30);

// The string entries of a preference database, read back the way the game reads them.
std::map<std::string, std::string> ReadStrings(const fs::path& db);
void WriteStrings(const fs::path& db, const std::map<std::string, std::string>& entries);

// A fresh data folder per test, with every process-wide state reset around it.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    fs::path Db() const { return m_dir / "prefs.sqlite3"; }

    fs::path m_dir;
};

} // namespace TestSupport
