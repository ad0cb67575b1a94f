// Progress that survives the ways a run can end: killed at any moment it keeps every completed level,
// a closed event pipe ends it with its save, and a copy whose lock file was taken away saves nothing
// over the copy that took the folder since.
#include "tests/support/GameProcess.h"
#include "tests/support/GameRun.h"

#include "app/runner/Game.h"

#include <chrono>

using namespace TestSupport;
using Clock = std::chrono::steady_clock;

namespace {

const auto WAIT = std::chrono::seconds(60);

int SavedLevel(const fs::path& dir) {
    return Engine::PrefsStore::Open(dir / "prefs.sqlite3", true)->GetInt("CurrentLevel", 0);
}

} // namespace

// Each completed level is on disk before the next one starts: a SIGKILL loses at most the level being
// played.
TEST_F(DataFolderTest, AKilledRunKeepsEveryCompletedLevel) {
    GameProcess run(m_dir, 1000);
    run.ReadUntil(Clock::now() + WAIT, [&] { return run.levelsCompleted >= 3; });
    ASSERT_GE(run.levelsCompleted, 3);
    // The save is written off the frame: wait for it to reach the file (it never does when nothing
    // is saved before the quit).
    const auto deadline = Clock::now() + WAIT;
    while (SavedLevel(m_dir) < 3 && Clock::now() < deadline)
        run.ReadUntil(Clock::now() + std::chrono::milliseconds(20), [] { return false; });
    run.Kill();
    run.Wait();
    EXPECT_GE(SavedLevel(m_dir), 3);
}

// The reader of --events goes away (`| head`): the run ends as a quit signal would, saved, with the
// status of a closed pipe, rather than being killed by SIGPIPE.
TEST_F(DataFolderTest, AClosedEventPipeEndsTheRunSaved) {
    GameProcess run(m_dir, 1000);
    run.ReadUntil(Clock::now() + WAIT, [&] { return run.levelsCompleted >= 2; });
    ASSERT_GE(run.levelsCompleted, 2);
    const int completed = run.levelsCompleted;
    run.CloseOutput();
    const int status = run.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), Vantage::EXIT_OUTPUT_CLOSED);
    EXPECT_GE(SavedLevel(m_dir), completed);
}

// The lock file is removed while a copy plays ("stale"): a second copy can start, and the first one
// then refuses to save over it, says so and exits with the not-saved status.
TEST_F(DataFolderTest, ACopyWhoseLockFileWasRemovedSavesNothingOverTheNextOne) {
    const TempDir scratch("scratch");
    const fs::path err = scratch.Path() / "first.txt";
    GameProcess first(
        {"--headless", "--autoplay", "--events", "--quiet", "--levels", "1000", "--data-dir", m_dir.string()},
        err.string());
    first.ReadUntil(Clock::now() + WAIT, [&] { return first.levelsCompleted >= 1; });
    ASSERT_GE(first.levelsCompleted, 1);
    fs::remove(m_dir / "vantage.lock");
    {
        GameProcess second(m_dir, 4);
        second.ReadUntil(Clock::now() + WAIT, [] { return false; });
        const int status = second.Wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const int secondsLevel = SavedLevel(m_dir);
    first.ReadUntil(Clock::now() + WAIT, [&] { return first.levelsCompleted >= 3; });
    first.Signal(SIGTERM);
    const int status = first.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == Vantage::EXIT_NOT_SAVED) << status;
    EXPECT_NE(ReadBytes(err).find("while the game ran; another copy may be using the folder"),
              std::string::npos)
        << ReadBytes(err);
    EXPECT_EQ(SavedLevel(m_dir), secondsLevel);
}

// The game's files in the data folder are never written through links planted in their place: the
// files they point to (the lock, the database, a file outside) keep their bytes.
TEST_F(DataFolderTest, NoFileIsWrittenThroughALink) {
    const TempDir outside("outside");
    const std::string bytes = "someone else's file\n";
    WriteBytes(outside.Path() / "target", bytes);
    WriteBytes(outside.Path() / "previous", bytes);
    fs::create_directories(m_dir);
    fs::create_symlink(outside.Path() / "target", m_dir / "waffle_log.txt");
    fs::create_symlink(outside.Path() / "previous", m_dir / "previous_waffle_log.txt");
    for (int run = 0; run < 2; ++run) {
        GameProcess game({"--headless", "--frames", "5", "--quiet", "--data-dir", m_dir.string()});
        game.ReadUntil(Clock::now() + WAIT, [] { return false; });
        const int status = game.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(ReadBytes(outside.Path() / "target"), bytes);
    EXPECT_EQ(ReadBytes(outside.Path() / "previous"), bytes);
    EXPECT_FALSE(fs::is_symlink(m_dir / "waffle_log.txt"));
}
