// Kills: the game is killed with SIGKILL at random moments while the bot plays, again and again on one
// data folder. After every kill the store opens cleanly, holds every level whose save had reached the
// disk and nothing half-written (the boot count moves with the first saved level of a run), and the
// next run carries on from there.
#include "tests/support/GameProcess.h"
#include "tests/support/GameRun.h"

#include "core/savedata/BucketBase.h"

#include <chrono>
#include <random>
#include <thread>

using namespace TestSupport;
using Clock = std::chrono::steady_clock;

namespace {

// What a finished save leaves in the store.
struct Saved {
    int level = 0;
    int boots = 0;
    friend bool operator==(const Saved&, const Saved&) = default;
};

std::ostream& operator<<(std::ostream& os, const Saved& s) {
    return os << "{level " << s.level << ", boots " << s.boots << "}";
}

// Opens the store as the game does and reads it; any error logged on the way fails the test.
Saved ReadStore(const fs::path& dir) {
    Engine::LogCapture capture;
    auto store = Engine::PrefsStore::Open(dir / "prefs.sqlite3");
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 0) << capture.Entries().front().text;
    EXPECT_TRUE(FilesStartingWith(dir, "prefs.sqlite3.damaged-").empty());
    EXPECT_TRUE(FilesStartingWith(dir, "damaged_record_").empty());
    Saved s;
    s.level = store->GetInt("CurrentLevel", 0);
    for (const std::string key : {"BUCKET_DEVICE", "BUCKET_USE_STATS", "Audio"}) {
        const std::string text = store->GetString(key, "");
        if (text.empty())
            continue;
        GVCore::Table table;
        EXPECT_NO_THROW(table = GVCore::SaveData::BucketBase::DecodeRecordText(text)) << key << ": " << text;
        if (key == "BUCKET_USE_STATS")
            if (const GVCore::Value* v = table.Find("stats_boot_count"))
                s.boots = v->AsInt();
    }
    return s;
}

} // namespace

TEST(Kills, FiftyKillsWhileTheBotPlaysLoseOnlyUnsavedProgress) {
    const TempDir dataDir("kills");
    const fs::path& dir = dataDir.Path();
    std::mt19937 rng(20261223);
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    Saved saved; // nothing yet
    int kills = 0, killsKeepingLevels = 0, killsNearASave = 0, killsAfterTheSave = 0, cleanRuns = 0, runs = 0;

    while (kills < 60 && runs < 200) {
        ++runs;
        SCOPED_TRACE("run " + std::to_string(runs) + " from " + ::testing::PrintToString(saved));
        // Most runs are killed somewhere in play; some finish their levels and save; some are killed in
        // the moments after their last level, while they quit and save.
        enum { Play, Finish, KillAtQuit } mode = chance(20) ? Finish : chance(40) ? KillAtQuit : Play;
        const long long levels = mode == Play ? 1000 : 1 + static_cast<long long>(rng() % 2);
        GameProcess run(dir, levels);
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        if (mode == Play) {
            // After a random number of events, or a random time if the events are slow to come.
            const int events = static_cast<int>(rng() % 12);
            const auto at = Clock::now() + std::chrono::milliseconds(rng() % 400);
            run.ReadUntil(std::min(at, deadline), [&] { return run.lines >= events; });
            run.Kill();
        } else if (mode == KillAtQuit) {
            run.ReadUntil(deadline, [&] { return run.levelsCompleted >= levels; });
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
            run.Kill();
        }
        run.ReadUntil(deadline, [] { return false; }); // drain what the run wrote
        const int status = run.Wait();
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;

        // Play carries on from the stored level.
        if (run.firstLevelLoaded >= 0) {
            EXPECT_EQ(run.firstLevelLoaded, saved.level);
        }

        const Saved now = ReadStore(dir);
        const Saved afterSave{saved.level + static_cast<int>(levels), saved.boots + 1};
        if (!killed) {
            ++cleanRuns;
            EXPECT_EQ(run.levelsCompleted, levels);
            EXPECT_EQ(now, afterSave);
        } else {
            ++kills;
            // Each completed level is committed as it is made: a kill keeps every level whose save
            // reached the disk (at most the levels the run reported) and no more, and the boot count
            // moves with the first of them.
            EXPECT_GE(now.level, saved.level) << now;
            EXPECT_LE(now.level, saved.level + run.levelsCompleted) << now;
            EXPECT_TRUE(now.boots == saved.boots || now.boots == saved.boots + 1) << now;
            if (now.level > saved.level) {
                EXPECT_EQ(now.boots, saved.boots + 1) << now;
                ++killsKeepingLevels;
            }
            if (mode == KillAtQuit) {
                killsNearASave += 1;
                killsAfterTheSave += now == afterSave ? 1 : 0;
            }
        }
        if (::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure())
            break;
        saved = now;
    }
    EXPECT_GE(kills, 50);
    EXPECT_GT(killsKeepingLevels, 0) << "no kill kept a level completed before it";
    std::cout << "[ kills ] " << kills << " kills (" << killsKeepingLevels << " kept levels of their run, "
              << killsNearASave << " as the run quit, " << killsAfterTheSave << " of them after its save), "
              << cleanRuns << " clean runs; the store holds level " << saved.level << " after " << saved.boots
              << " saved boots\n";

    // And the game plays on normally afterwards.
    GameProcess last(dir, 1);
    last.ReadUntil(Clock::now() + std::chrono::seconds(60), [] { return false; });
    const int status = last.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(last.firstLevelLoaded, saved.level);
    EXPECT_EQ(ReadStore(dir), (Saved{saved.level + 1, saved.boots + 1}));
}
