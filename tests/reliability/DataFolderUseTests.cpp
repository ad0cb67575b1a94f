// How runs of the game use their data folder: one run at a time, a quit signal ends a run with its
// save, a save that fails is said plainly, and a folder where saves cannot work is refused before
// anything is played.
#include "tests/support/GameProcess.h"
#include "tests/support/GameRun.h"

#include "app/runner/Game.h"
#include "core/savedata/BucketBase.h"

#include <chrono>
#include <thread>

using namespace TestSupport;
using Clock = std::chrono::steady_clock;

namespace {

const auto PATIENCE = std::chrono::seconds(60);

// The level number and the boot count that the last finished save wrote.
std::pair<int, int> Saved(const fs::path& dir) {
    auto store = Engine::PrefsStore::Open(dir / "prefs.sqlite3", true);
    int boots = 0;
    const std::string stats = store->GetString("BUCKET_USE_STATS", "");
    if (!stats.empty()) {
        const GVCore::Table table = GVCore::SaveData::BucketBase::DecodeRecordText(stats);
        if (const GVCore::Value* v = table.Find("stats_boot_count"))
            boots = v->AsInt();
    }
    return {store->GetInt("CurrentLevel", 0), boots};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A run to its end: exit status, stdout lines and stderr lines.
struct Finished {
    int status = -1;
    int events = 0;
    std::vector<std::string> errors;
    bool Exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

Finished RunToTheEnd(const std::vector<std::string>& args, const fs::path& scratch) {
    const fs::path err = scratch / "stderr.txt";
    GameProcess run(args, err.string());
    run.ReadUntil(Clock::now() + PATIENCE, [] { return false; });
    Finished f;
    f.status = run.Wait();
    f.events = run.lines;
    f.errors = Lines(ReadBytes(err));
    return f;
}

} // namespace

// Each quit signal ends a headless run as its frame limit would: quit hooks run, the store is saved
// (the level number and the boot count are there), and the exit status names the signal.
TEST_F(DataFolderTest, QuitSignalsEndAHeadlessRunWithItsSave) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove_all(m_dir);
        GameProcess run(m_dir, 1000);
        run.ReadUntil(Clock::now() + PATIENCE, [&] { return run.levelsCompleted >= 2; });
        ASSERT_GE(run.levelsCompleted, 2);
        run.Signal(signal);
        run.ReadUntil(Clock::now() + PATIENCE, [] { return false; });
        const int status = run.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), Vantage::EXIT_SIGNAL_BASE + signal);
        EXPECT_EQ(Saved(m_dir), std::make_pair(run.levelsCompleted, 1));
    }
}

// A second copy on a folder in use refuses to start, touching nothing there (not even the first
// copy's log); printing the store still works; a killed copy leaves no lock behind.
TEST_F(DataFolderTest, OneRunAtATimeAndAKilledRunLeavesNoLock) {
    const TempDir scratch("scratch");
    {
        GameProcess first(m_dir, 1000);
        first.ReadUntil(Clock::now() + PATIENCE, [&] { return first.levelsCompleted >= 1; });
        ASSERT_GE(first.levelsCompleted, 1);
        const std::string log = ReadBytes(m_dir / "waffle_log.txt");

        const Finished second = RunToTheEnd(
            {"--headless", "--autoplay", "--levels", "1", "--data-dir", m_dir.string()}, scratch.Path());
        EXPECT_TRUE(second.Exited(1)) << second.status;
        EXPECT_EQ(second.events, 0);
        ASSERT_EQ(second.errors.size(), 1u);
        EXPECT_NE(second.errors[0].find("is in use by another copy of the game (process " +
                                        std::to_string(first.Pid()) + ")"),
                  std::string::npos)
            << second.errors[0];
        EXPECT_FALSE(fs::exists(m_dir / "previous_waffle_log.txt"));
        EXPECT_EQ(ReadBytes(m_dir / "waffle_log.txt"), log);

        const Finished dump = RunToTheEnd({"--dump-prefs", "--data-dir", m_dir.string()}, scratch.Path());
        EXPECT_TRUE(dump.Exited(0)) << dump.status;
        EXPECT_EQ(dump.events, 1); // the store as one line of JSON

        first.Kill();
        first.Wait();
    }
    const Finished after = RunToTheEnd(
        {"--headless", "--autoplay", "--levels", "1", "--data-dir", m_dir.string()}, scratch.Path());
    EXPECT_TRUE(after.Exited(0)) << after.status;
    // The killed copy's completed levels were saved as they were made; the next run played one more.
    EXPECT_EQ(Saved(m_dir).second, 2);
    EXPECT_GE(Saved(m_dir).first, 2);
}

// The saves fail (here: a folder appears where the database's journal goes): the run says that
// its progress was not saved and exits with its own code. The next start meets a healthy database it
// cannot open: it says why and leaves every file as it was.
TEST_F(DataFolderTest, AFailedLastSaveIsSaidAndAHealthyDatabaseIsNotSetAside) {
    const TempDir scratch("scratch");
    const fs::path err = scratch.Path() / "stderr.txt";
    {
        // Not --quiet: the store's own "saving failed" line on stderr says when a save has failed.
        GameProcess run(
            {"--headless", "--autoplay", "--events", "--levels", "1000", "--data-dir", m_dir.string()},
            err.string());
        run.ReadUntil(Clock::now() + PATIENCE, [&] { return run.levelsCompleted >= 1; });
        const auto deadline = Clock::now() + PATIENCE;
        // The journal file exists while a level's save is being written: wait for it to go.
        std::error_code busy;
        while (!fs::create_directory(fs::path(Db()) += "-journal", busy) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The next level's save fails, and so does the last one. The events read may lag behind the
        // game by a level or more (one already saved before the folder appeared), so the signal waits
        // for the failure itself.
        run.ReadUntil(Clock::now() + PATIENCE,
                      [&] { return ReadBytes(err).find("saving failed") != std::string::npos; });
        ASSERT_NE(ReadBytes(err).find("saving failed"), std::string::npos) << ReadBytes(err);
        run.Signal(SIGTERM);
        run.ReadUntil(Clock::now() + PATIENCE, [] { return false; });
        const int status = run.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == Vantage::EXIT_NOT_SAVED) << status;
        EXPECT_NE(ReadBytes(err).find("this run's progress was NOT saved"), std::string::npos)
            << ReadBytes(err);
    }
    const std::string bytes = ReadBytes(Db());
    const Finished next = RunToTheEnd(
        {"--headless", "--autoplay", "--levels", "1", "--data-dir", m_dir.string()}, scratch.Path());
    EXPECT_TRUE(next.Exited(1)) << next.status;
    EXPECT_EQ(next.events, 0);
    ASSERT_EQ(next.errors.size(), 1u);
    EXPECT_NE(next.errors[0].find("it is not damaged and was left as it is"), std::string::npos)
        << next.errors[0];
    EXPECT_EQ(ReadBytes(Db()), bytes);
    EXPECT_TRUE(FilesStartingWith(m_dir, "prefs.sqlite3.damaged-").empty());

    fs::remove(fs::path(Db()) += "-journal");
    EXPECT_TRUE(
        RunToTheEnd({"--headless", "--frames", "1", "--data-dir", m_dir.string()}, scratch.Path()).Exited(0));
}

// A data folder whose path is too long for the database (far below the system's own limit) is refused
// with the reason before the boot scene loads: no event, no log file, no database.
TEST_F(DataFolderTest, APathTooLongForTheDatabaseIsRefusedBeforePlay) {
    const TempDir scratch("scratch");
    fs::path deep = m_dir;
    while (deep.string().size() < 700)
        deep /= std::string(100, 'd');
    const Finished run =
        RunToTheEnd({"--headless", "--autoplay", "--events", "--levels", "1", "--data-dir", deep.string()},
                    scratch.Path());
    EXPECT_TRUE(run.Exited(1)) << run.status;
    EXPECT_EQ(run.events, 0);
    ASSERT_EQ(run.errors.size(), 1u);
    EXPECT_NE(run.errors[0].find("use a data folder with a shorter path"), std::string::npos)
        << run.errors[0];
    EXPECT_FALSE(fs::exists(deep / "waffle_log.txt"));
    EXPECT_FALSE(fs::exists(deep / "prefs.sqlite3"));
}
