/*
 * Runs the game headless in this process and keeps what it logged, so a test can look through the
 * errors afterwards. PlayGame() turns an exception into a failure text in the result.
 * ReadStrings() and WriteStrings() look at or prepare a preference database outside a run, and
 * DataFolderTest supplies a fresh folder.
 */
#include "tests/support/GameRun.h"

#include <exception>
#include <system_error>

namespace TestSupport {

bool GameRun::ErrorMentions(std::initializer_list<std::string> parts) const {
    for (auto& e : log) {
        if (e.type != Engine::LogType::Error)
            continue;
        bool all = true;
        // The parts must all occur in the same error entry; parts spread over two entries do not
        // count.
        for (auto& p : parts)
            all = all && e.text.find(p) != std::string::npos;
        if (all)
            return true;
    }
    return false;
}

std::string GameRun::Errors() const {
    std::string s;
    for (auto& e : log)
        if (e.type == Engine::LogType::Error)
            s += "  " + e.text + "\n";
    return s.empty() ? "  (no errors)\n" : s;
}

GameRun PlayGame(const fs::path& dataDir, const fs::path& assetsDir, int frames) {
    Engine::StaticResets::ResetAll();
    GameRun run;
    // Declared outside the try block, so what was logged before an exception can still be copied
    // into the result.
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
        // Reached only when construction, the requested frames and Quit() all ended without an
        // exception.
        run.started = true;
    } catch (const std::exception& e) {
        run.failure = e.what();
    }
    run.log = capture.Entries();
    Engine::StaticResets::ResetAll();
    return run;
}

std::map<std::string, std::string> ReadStrings(const fs::path& db) {
    auto store = Engine::PrefsStore::Open(db);
    std::map<std::string, std::string> out;
    // Keys holding another kind of value are left out.
    for (auto& k : store->Keys())
        if (store->KindOf(k) == Engine::PrefsStore::Kind::String)
            out[k] = store->GetString(k);
    return out;
}

void WriteStrings(const fs::path& db, const std::map<std::string, std::string>& entries) {
    auto store = Engine::PrefsStore::Open(db);
    for (auto& [k, v] : entries)
        store->SetString(k, v);
    store->Save();
}

void DataFolderTest::SetUp() {
    Engine::StaticResets::ResetAll();
    m_dir = MakeTempDir("data");
}

void DataFolderTest::TearDown() {
    Engine::StaticResets::ResetAll();
    std::error_code ec;
    fs::remove_all(m_dir, ec);
}

} // namespace TestSupport
