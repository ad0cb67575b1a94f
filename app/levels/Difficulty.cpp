/*
 * Plays levels with the autoplay bot, turns each run into a difficulty score and reports levels
 * that are much easier than the one they are held to. MeasureLevel runs one level in a fresh game
 * with its own data folder, and MeasureDifficulty collects the rows. DifficultyProblems compares
 * their scores, and ReportDifficulty prints both. The game's events and static state are shared by
 * the whole process, so levels are measured one after another, with resets around each.
 */
#include "app/levels/Difficulty.h"

#include "app/runner/Game.h"
#include "app/runner/Options.h"
#include "app/runner/PlayDriver.h"
#include "base/GameplayEvents.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/platform/StaticResets.h"
#include "engine/scene/World.h"
#include "level/Chunks.h"
#include "level/ScenarioManager.h"
#include "puzzle/PlayerRotator.h"

#include <cstdio>
#include <ostream>
#include <random>
#include <system_error>

namespace LevelCheck {

namespace fs = std::filesystem;

float DifficultyScore(int stages, int lockedAxes, float turnDegrees, float botSeconds) {
    // For example 3 stages, 1 locked axis, a turn of 90 degrees and 12.5 seconds give 12.5 + 3 + 1
    // + 0.9 = 17.4.
    return botSeconds + static_cast<float>(stages) + static_cast<float>(2 - lockedAxes) + turnDegrees / 100;
}

float DifficultyRow::Score() const {
    return DifficultyScore(stages, lockedAxes, turnDegrees, botSeconds);
}

std::string DifficultyRow::Line() const {
    char buf[160];
    if (problem) {
        std::snprintf(buf, sizeof buf, "%4d  %-8s not measured: ", level, scene.c_str());
        // The problem is appended as a string, so the buffer's size does not cut it short.
        return buf + *problem;
    }
    std::snprintf(buf, sizeof buf, "%4d  %-8s %d %-6s  %d locked  %3.0f deg  %5.1f s  difficulty %5.1f",
                  level, scene.c_str(), stages, stages == 1 ? "stage" : "stages", lockedAxes,
                  static_cast<double>(turnDegrees), static_cast<double>(botSeconds),
                  static_cast<double>(Score()));
    return buf;
}

namespace {

// The times of the level's start and end, from the game's own events.
struct Clock {
    Engine::World* world = nullptr;
    // -1 marks an event that has not happened, as 0 is a valid world time.
    double started = -1, completed = -1;
    void GameStarted() {
        // Only the first event counts; a repeat does not move the time.
        if (started < 0)
            started = world->Time();
    }
    void LevelComplete() {
        if (completed < 0)
            completed = world->Time();
    }
};

// A folder of its own under the system's temporary folder, removed with what is in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device entropy;
        for (int tries = 0; tries < 100 && m_path.empty(); ++tries) {
            const fs::path p =
                fs::temp_directory_path() / ("vantage-difficulty-" + std::to_string(entropy()));
            std::error_code ec;
            // create_directory answers false for a folder that already exists, so another one's
            // folder is never adopted and later deleted. A new random name is tried instead.
            if (fs::create_directory(p, ec))
                m_path = p;
        }
        if (m_path.empty())
            throw std::runtime_error("no scratch folder could be made in " +
                                     fs::temp_directory_path().string());
    }
    ~ScratchFolder() {
        std::error_code ec;
        // The error code form keeps a failed removal from throwing out of the destructor.
        fs::remove_all(m_path, ec);
    }
    // A copy would remove the same folder a second time.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Plays one level until it is completed, the driver stops or the time limit is reached. A level
// that does not start or finish comes back as a row with a problem, not as an exception.
DifficultyRow MeasureLevel(const fs::path& assetsDir, int level) {
    DifficultyRow row;
    row.level = level;
    // Declared before the game, so the folder is removed only after the game and its store are
    // gone.
    const ScratchFolder data;
    Vantage::Options options;
    options.headless = true;
    options.autoplay = true;
    options.levels = 1;
    options.startLevel = level;
    options.assetsDir = assetsDir.string();
    options.dataDir = data.Path().string();
    options.quiet = true;

    // Every level starts from a new process's state, as `vantage --level N` would.
    Engine::StaticResets::ResetAll();
    // The same seed for each level keeps its result independent of which levels were measured
    // before it.
    Engine::Random::InitState(static_cast<int>(options.seed));
    Clock clock;
    {
        Vantage::Game game(options);
        clock.world = &game.World();
        GameplayEvents::GameStarted.Subscribe(&clock, &Clock::GameStarted);
        GameplayEvents::LevelComplete.Subscribe(&clock, &Clock::LevelComplete);
        {
            // The inner block ends the driver before the game quits.
            Vantage::PlayDriver driver(game.World(), options);
            const double dt = 1.0 / options.fps;
            // The limit is in world time, not real time, so a slow machine does not change the
            // outcome.
            while (driver.WantsFrame() && clock.completed < 0 && game.World().Time() < BOT_TIME_LIMIT) {
                driver.BeforeFrame(dt);
                game.Step(dt);
                driver.AfterFrame();
                // What the level is made of, read once it is being played.
                if (clock.started >= 0 && row.scene.empty()) {
                    if (const PlayerRotator* rotator = game.World().FindComponent<PlayerRotator>()) {
                        row.stages = rotator->StageCount();
                        row.lockedAxes =
                            (rotator->m_lockXCompletely ? 1 : 0) + (rotator->m_lockYCompletely ? 1 : 0);
                        row.turnDegrees = rotator->ShortestTurn();
                    }
                    const auto* generator = GVGameplay::ScenarioManager::Instance();
                    const auto& names = generator->LoadedChunkNames();
                    // Chunk names are keyed from 0: level 5 is found under key 4.
                    const auto it = names.find(level - 1);
                    // The "?" also makes the scene non-empty, so this block runs once per level
                    // even when no name is found.
                    row.scene = it != names.end() && !it->second.empty() ? it->second.front() : "?";
                }
            }
        }
        // The events outlive this function while the clock is a local, so its handlers must be
        // removed before it goes.
        GameplayEvents::GameStarted.Unsubscribe(&clock, &Clock::GameStarted);
        GameplayEvents::LevelComplete.Unsubscribe(&clock, &Clock::LevelComplete);
        game.Quit();
    }
    // Leaves no static state of this game behind for the next level or the caller.
    Engine::StaticResets::ResetAll();
    if (clock.started < 0)
        row.problem = "the level never started";
    else if (clock.completed < 0)
        row.problem =
            "the bot did not finish it in " + std::to_string(static_cast<int>(BOT_TIME_LIMIT)) + " s";
    else
        row.botSeconds = static_cast<float>(clock.completed - clock.started);
    return row;
}

} // namespace

// Measures first to last, both included; a first above last gives no rows. The console log is
// silenced meanwhile, and its earlier setting is restored on an exception too.
std::vector<DifficultyRow> MeasureDifficulty(const fs::path& assetsDir, int first, int last) {
    std::vector<DifficultyRow> rows;
    const bool console = Engine::Log::ConsoleEnabled();
    Engine::Log::SetConsoleEnabled(false);
    try {
        for (int level = first; level <= last; ++level)
            rows.push_back(MeasureLevel(assetsDir, level));
    } catch (...) {
        Engine::Log::SetConsoleEnabled(console);
        throw;
    }
    Engine::Log::SetConsoleEnabled(console);
    return rows;
}

// Expects the rows in ascending level order. The pointers refer into rows, which is not changed
// here.
std::vector<std::string> DifficultyProblems(const std::vector<DifficultyRow>& rows, int shipped) {
    std::vector<std::string> out;
    const DifficultyRow* previous = nullptr;
    const DifficultyRow* lastShipped = nullptr;
    for (const DifficultyRow& row : rows) {
        const std::string name = "level " + std::to_string(row.level) + " (" + row.scene + ")";
        if (row.problem) {
            out.push_back(name + ": " + *row.problem);
            // A row without a measurement is not used for comparison: if level 5 failed, level 6
            // is held to level 4.
            continue;
        }
        // Within the list each level is held to the one before; past it, to the last of the list.
        const DifficultyRow* floor = row.level <= shipped ? previous : lastShipped;
        // If the share were 0.25, a level held to a score of 20 would be reported below 15. The
        // first level has nothing to be held to and passes.
        if (floor && row.Score() < (1 - MAX_FALL_SHARE) * floor->Score()) {
            char buf[200];
            std::snprintf(buf, sizeof buf, "%s: difficulty %.1f falls more than %.0f%% below level %d's %.1f",
                          name.c_str(), static_cast<double>(row.Score()), 100.0 * MAX_FALL_SHARE,
                          floor->level, static_cast<double>(floor->Score()));
            out.push_back(buf);
        }
        previous = &row;
        // While this is unset, levels past the list are not compared.
        if (row.level == shipped)
            lastShipped = &row;
    }
    return out;
}

bool ReportDifficulty(const fs::path& assetsDir, std::ostream& out) {
    const int shipped = Chunks::SHIPPED_LEVEL_COUNT;
    // With 20 shipped levels and 5 top chunks, levels 1 to 25 are measured.
    const int last = shipped + static_cast<int>(Chunks::TopDifficultyChunks.size());
    const std::vector<DifficultyRow> rows = MeasureDifficulty(assetsDir, 1, last);
    out << "difficulty = bot seconds + stages + free axes + turn / 100; levels 1 to " << shipped
        << " shipped, " << shipped + 1 << " to " << last << " built past the list\n";
    for (const DifficultyRow& row : rows)
        out << row.Line() << "\n";
    const std::vector<std::string> problems = DifficultyProblems(rows, shipped);
    for (const std::string& p : problems)
        out << "difficulty FAIL: " << p << "\n";
    out << rows.size()
        << " levels measured: " << (problems.empty() ? "the difficulty never falls" : "the difficulty falls")
        << " by more than " << static_cast<int>(100 * MAX_FALL_SHARE) << "% from a level to the next\n";
    // A level that could not be measured makes the result false, just as a fall does.
    return problems.empty();
}

} // namespace LevelCheck
