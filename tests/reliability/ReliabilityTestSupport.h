// Shared set-up of the reliability tests: a fresh data folder per test, the game started on it with
// every engine log entry recorded, and helpers to damage what lies in the data folder.
#pragma once

#include "app/headless/Game.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "game/SystemStatics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Reliability {

namespace fs = std::filesystem;

// The data folder of a game that carries only the bootstrap (the save store, the use statistics and
// the audio manager start from it): every bucket record is read at start-up.
inline const fs::path CORE_ASSETS = fs::path(VANTAGE_SOURCE_DIR) / "tests/fixtures/reliability/core";

inline fs::path MakeTempDir(const std::string& what) {
    static std::atomic<int> counter{0};
    const fs::path dir =
        fs::temp_directory_path() /
        ("vantage_reliability_" + what + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A fresh folder that is removed again when the test leaves its scope, failed or not.
class TempDir {
public:
    explicit TempDir(const std::string& what) : m_path(MakeTempDir(what)) {}
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

inline std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Files of the folder whose names start with the prefix.
inline std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            out.push_back(e.path());
    return out;
}

// Everything logged while a game ran.
struct GameRun {
    bool started = false; // the game was built and stepped its frames
    std::string failure;  // what the game threw, when it did not start
    std::vector<Engine::LogEntry> log;

    bool ErrorMentions(std::initializer_list<std::string> parts) const {
        for (auto& e : log) {
            if (e.type != Engine::LogType::Error)
                continue;
            bool all = true;
            for (auto& p : parts)
                all = all && e.text.find(p) != std::string::npos;
            if (all)
                return true;
        }
        return false;
    }
    std::string Errors() const {
        std::string s;
        for (auto& e : log)
            if (e.type == Engine::LogType::Error)
                s += "  " + e.text + "\n";
        return s.empty() ? "  (no errors)\n" : s;
    }
};

// Starts the game on the data folder, steps the frames, quits (which saves) and tears it down.
inline GameRun PlayGame(const fs::path& dataDir, const fs::path& assetsDir, int frames = 30) {
    Vantage::ResetSystemStaticsForTests();
    GameRun run;
    Engine::LogCapture capture;
    try {
        Vantage::Options options;
        options.headless = true;
        options.dataDir = dataDir.string();
        options.assetsDir = assetsDir.string();
        Vantage::Game game(options);
        for (int f = 0; f < frames; ++f)
            game.Step(1.0 / 60);
        game.Quit();
        run.started = true;
    } catch (const std::exception& e) {
        run.failure = e.what();
    }
    run.log = capture.Entries();
    Vantage::ResetSystemStaticsForTests();
    return run;
}

// The string entries of a preference database, read back the way the game reads them.
inline std::map<std::string, std::string> ReadStrings(const fs::path& db) {
    auto store = Engine::PrefsStore::Open(db);
    std::map<std::string, std::string> out;
    for (auto& k : store->Keys())
        if (store->KindOf(k) == Engine::PrefsStore::Kind::String)
            out[k] = store->GetString(k);
    return out;
}

inline void WriteStrings(const fs::path& db, const std::map<std::string, std::string>& entries) {
    auto store = Engine::PrefsStore::Open(db);
    for (auto& [k, v] : entries)
        store->SetString(k, v);
    store->Save();
}

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vantage::ResetSystemStaticsForTests();
        m_dir = MakeTempDir("data");
    }
    void TearDown() override {
        Vantage::ResetSystemStaticsForTests();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path Db() const { return m_dir / "prefs.sqlite3"; }

    fs::path m_dir;
};

} // namespace Reliability
