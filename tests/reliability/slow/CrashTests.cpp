// Kills: the game is killed with SIGKILL at random moments while the bot plays, again and again on one
// data folder. After every kill the store opens cleanly, holds only what a finished save had written
// (the level number and the boot count move together, and only when a run reached its save), and the
// next run carries on from there.
#include "tests/support/GameRun.h"

#include "core/savedata/BucketBase.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <thread>

using namespace TestSupport;
using Clock = std::chrono::steady_clock;

namespace {

const std::string GAME = std::string(VANTAGE_BINARY_DIR) + "/app/vantage";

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

// One run of the executable with its gameplay events read line by line.
class GameProcess {
public:
    GameProcess(const fs::path& dir, long long levels) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            const std::string n = std::to_string(levels), d = dir.string();
            execl(GAME.c_str(), GAME.c_str(), "--headless", "--autoplay", "--events", "--quiet", "--levels",
                  n.c_str(), "--data-dir", d.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        m_fd = out[0];
    }
    ~GameProcess() {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            Wait();
        }
        close(m_fd);
    }

    // Reads event lines until `until` returns true, the stream ends or the deadline passes.
    template <class F> void ReadUntil(Clock::time_point deadline, F until) {
        while (!until() && !m_eof && Clock::now() < deadline) {
            pollfd p{m_fd, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0)
                continue;
            char buf[4096];
            const ssize_t n = read(m_fd, buf, sizeof buf);
            if (n <= 0) {
                m_eof = true;
                break;
            }
            m_pending.append(buf, static_cast<size_t>(n));
            for (size_t nl; (nl = m_pending.find('\n')) != std::string::npos; m_pending.erase(0, nl + 1))
                Line(m_pending.substr(0, nl));
        }
    }
    void Kill() { kill(m_pid, SIGKILL); }
    // The wait status of the process.
    int Wait() {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_reaped = true;
        return status;
    }

    int levelsCompleted = 0;
    int firstLevelLoaded = -1; // the level number of the run's first LevelLoaded event
    int lines = 0;

private:
    void Line(const std::string& line) {
        ++lines;
        if (line.find("\"event\":\"LevelComplete\"") != std::string::npos)
            ++levelsCompleted;
        if (firstLevelLoaded < 0 && line.find("\"event\":\"LevelLoaded\"") != std::string::npos) {
            const size_t at = line.find("\"level\":");
            if (at != std::string::npos)
                firstLevelLoaded = std::stoi(line.substr(at + 8));
        }
    }

    pid_t m_pid = -1;
    int m_fd = -1;
    bool m_reaped = false;
    bool m_eof = false;
    std::string m_pending;
};

} // namespace

TEST(Kills, FiftyKillsWhileTheBotPlaysLoseOnlyUnsavedProgress) {
    const TempDir dataDir("kills");
    const fs::path& dir = dataDir.Path();
    std::mt19937 rng(20261223);
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    Saved saved; // nothing yet
    int kills = 0, killsNearASave = 0, killsAfterTheSave = 0, cleanRuns = 0, runs = 0;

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
            // A run writes only when it quits: either its save is complete, or nothing of it is there.
            if (mode == Play) {
                EXPECT_EQ(now, saved);
            } else {
                EXPECT_TRUE(now == saved || now == afterSave) << now;
                killsNearASave += 1;
                killsAfterTheSave += now == afterSave ? 1 : 0;
            }
        }
        if (::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure())
            break;
        saved = now;
    }
    EXPECT_GE(kills, 50);
    std::cout << "[ kills ] " << kills << " kills (" << killsNearASave << " as the run quit, "
              << killsAfterTheSave << " of them after its save), " << cleanRuns
              << " clean runs; the store holds level " << saved.level << " after " << saved.boots
              << " saved boots\n";

    // And the game plays on normally afterwards.
    GameProcess last(dir, 1);
    last.ReadUntil(Clock::now() + std::chrono::seconds(60), [] { return false; });
    const int status = last.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(last.firstLevelLoaded, saved.level);
    EXPECT_EQ(ReadStore(dir), (Saved{saved.level + 1, saved.boots + 1}));
}
