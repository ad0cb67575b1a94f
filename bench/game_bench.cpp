// The whole game headless while the autoplay bot plays it: frame cost, boot to first frame, level load
// (from the level's request to the generator's callback) and peak memory.
//
// It runs on the shipped assets when they hold the game (a level scene "J01"), else on the test
// fixture game (tests/fixtures/e2e/game), or on the folder named by VANTAGE_BENCH_ASSETS; the
// "assets" label of the output says which.

#include "app/bot/AutoplayBot.h"
#include "app/runner/EventStream.h"
#include "app/runner/Game.h"
#include "app/runner/Options.h"
#include "core/CoreAccess.h"
#include "core/Umbrella.h"
#include "core/savedata/SaveDataManager.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/StaticResets.h"
#include "engine/render/MeshRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// Every allocation of the program is counted, so that a benchmark can tell how many a frame makes.
// (g++ sees free() called on what operator new returned: here that is the pair.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
std::atomic<unsigned long long> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr double FRAME = 1.0 / 60;

std::string AssetsDir() {
    if (const char* chosen = std::getenv("VANTAGE_BENCH_ASSETS"); chosen && *chosen)
        return chosen;
    const fs::path shipped = fs::path(VANTAGE_SOURCE_DIR) / "assets";
    if (fs::exists(shipped / "scenes"))
        for (const auto& entry : fs::recursive_directory_iterator(shipped / "scenes"))
            if (entry.path().filename() == "J01.scene.json")
                return shipped.string();
    return (fs::path(VANTAGE_SOURCE_DIR) / "tests/fixtures/e2e/game").string();
}

// A game on a fresh data folder, as `vantage --headless --autoplay` runs it.
class BenchGame {
public:
    BenchGame() {
        static int counter = 0;
        m_dir = fs::temp_directory_path() /
                ("vantage_game_bench_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(m_dir);
        Engine::StaticResets::ResetAll();
        Engine::Log::SetConsoleEnabled(false);
        Vantage::Options options;
        options.headless = true;
        options.dataDir = m_dir.string();
        options.assetsDir = AssetsDir();
        m_game.emplace(options);
        m_events.emplace(m_game->World(), nullptr);
        m_bot.emplace(m_game->World());
    }
    ~BenchGame() {
        m_bot.reset();
        m_events.reset();
        if (m_game)
            m_game->Quit();
        m_game.reset();
        Engine::StaticResets::ResetAll();
        fs::remove_all(m_dir);
    }
    // One frame; `stepSeconds`, when given, gets the time of the game's own step added.
    void Frame(double* stepSeconds = nullptr) {
        m_bot->BeforeFrame(FRAME);
        if (stepSeconds) {
            const auto start = Clock::now();
            m_game->Step(FRAME);
            *stepSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        } else {
            m_game->Step(FRAME);
        }
        m_bot->AfterFrame();
        if (m_bot->Stalled())
            throw std::runtime_error("the bot gave up: " + m_bot->StallReason());
    }
    Vantage::EventStream& Events() { return *m_events; }
    const Vantage::AutoplayBot& Bot() const { return *m_bot; }
    Vantage::Game& Game() { return *m_game; }

private:
    fs::path m_dir;
    std::optional<Vantage::Game> m_game;
    std::optional<Vantage::EventStream> m_events;
    std::optional<Vantage::AutoplayBot> m_bot;
};

double PeakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// One frame of the whole game while the bot plays (it keeps playing level after level). The time is
// that of the bot and the game together; game_step_us is the game's own frame step alone.
void BM_GameFrameWhileTheBotPlays(benchmark::State& state) {
    BenchGame game;
    for (int i = 0; i < 10; ++i)
        game.Frame();
    long long frames = 0;
    double stepSeconds = 0;
    for (auto _ : state) {
        game.Frame(&stepSeconds);
        ++frames;
    }
    state.SetItemsProcessed(frames);
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["game_step_us"] = frames ? stepSeconds * 1e6 / static_cast<double>(frames) : 0;
    state.counters["levels"] = game.Events().LevelsCompleted();
    state.counters["peak_rss_MB"] = PeakRssMegabytes();
    state.SetLabel("assets " + AssetsDir());
}
BENCHMARK(BM_GameFrameWhileTheBotPlays)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The frames of one level being played (the bot dragging or waiting for the snap), after the bot has
// played the levels before it: how the frame grows with the level's size. cubes counts the meshes shown.
void BM_GameFrameAtLevel(benchmark::State& state) {
    BenchGame game;
    const int level = static_cast<int>(state.range(0));
    while (game.Events().LevelsCompleted() < level - 1)
        game.Frame();
    const auto playing = [&] {
        const auto phase = game.Bot().CurrentPhase();
        return phase == Vantage::AutoplayBot::Phase::Dragging ||
               phase == Vantage::AutoplayBot::Phase::Settling;
    };
    while (!playing())
        game.Frame();
    int cubes = 0;
    for (const Engine::MeshRenderer* m : game.Game().World().FindComponents<Engine::MeshRenderer>())
        cubes += m->IsVisible() ? 1 : 0;
    for (auto _ : state) {
        if (!playing() || game.Events().LevelsCompleted() >= level) {
            state.SkipWithError("the level ended before the frames were measured");
            break;
        }
        const auto start = Clock::now();
        game.Frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["cubes"] = cubes;
    state.SetLabel("level " + std::to_string(level));
}
BENCHMARK(BM_GameFrameAtLevel)
    ->Arg(1)
    ->Arg(10)
    ->Arg(30)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(40);

// Heap allocations of a frame (the bot's and the game's together) while a level is being played: the
// frames in which the bot drags or waits for the snap, the first frame of each such run left out (it may
// follow the level's load). steady_allocs_per_frame is their mean, steady_frames_allocating the share of
// them that allocate at all, and allocs_per_frame the mean over every frame, level loads included.
void BM_AllocationsWhileALevelIsPlayed(benchmark::State& state) {
    BenchGame game;
    for (int i = 0; i < 10; ++i)
        game.Frame();
    unsigned long long all = 0, steady = 0;
    long long frames = 0, steadyFrames = 0, allocating = 0;
    bool wasPlaying = false;
    for (auto _ : state) {
        const auto phase = game.Bot().CurrentPhase();
        const bool playing =
            phase == Vantage::AutoplayBot::Phase::Dragging || phase == Vantage::AutoplayBot::Phase::Settling;
        const unsigned long long before = g_allocations.load(std::memory_order_relaxed);
        game.Frame();
        const unsigned long long made = g_allocations.load(std::memory_order_relaxed) - before;
        const auto after = game.Bot().CurrentPhase();
        const bool stillPlaying =
            after == Vantage::AutoplayBot::Phase::Dragging || after == Vantage::AutoplayBot::Phase::Settling;
        all += made;
        ++frames;
        if (playing && wasPlaying && stillPlaying) {
            steady += made;
            ++steadyFrames;
            allocating += made ? 1 : 0;
        }
        wasPlaying = playing && stillPlaying;
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(all) / static_cast<double>(frames) : 0;
    state.counters["steady_frames"] = static_cast<double>(steadyFrames);
    state.counters["steady_allocs_per_frame"] =
        steadyFrames ? static_cast<double>(steady) / static_cast<double>(steadyFrames) : 0;
    state.counters["steady_frames_allocating"] =
        steadyFrames ? static_cast<double>(allocating) / static_cast<double>(steadyFrames) : 0;
    state.SetLabel("assets " + AssetsDir());
}
BENCHMARK(BM_AllocationsWhileALevelIsPlayed)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// From nothing to the end of the first frame: the store opened, the world built on the assets, the boot
// scene loaded and the core brought up, the first frame stepped (start screen pushed, level requested).
void BM_BootToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        auto game = std::make_unique<BenchGame>();
        game->Frame();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        game.reset();
    }
    state.SetLabel("assets " + AssetsDir());
}
BENCHMARK(BM_BootToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A level load while playing: from the frame in which a level is requested (LevelLoaded) to the
// frame in which the generator's callback starts it (GameStarted). The time is that of those frames,
// both included; frames_per_load counts the frames from the request to the callback. The first level
// is left out (it waits for the start screen's tap).
void BM_LevelLoadRequestToCallback(benchmark::State& state) {
    BenchGame game;
    bool loaded = false;
    bool started = false;
    int requests = 0;
    game.Events().onEvent = [&](const std::string& event) {
        if (event == "LevelLoaded") {
            loaded = true;
            ++requests;
        }
        started = started || event == "GameStarted";
    };
    long long loads = 0;
    long long loadFrames = 0;
    for (auto _ : state) {
        double seconds = 0;
        for (;;) {
            loaded = false;
            const auto start = Clock::now();
            game.Frame();
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (loaded && requests > 1)
                break;
        }
        started = false;
        int frames = 0;
        while (!started) {
            const auto start = Clock::now();
            game.Frame();
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
            ++frames;
        }
        state.SetIterationTime(seconds);
        loadFrames += frames;
        ++loads;
    }
    state.counters["frames_per_load"] =
        loads ? static_cast<double>(loadFrames) / static_cast<double>(loads) : 0;
    state.SetLabel("assets " + AssetsDir());
}
BENCHMARK(BM_LevelLoadRequestToCallback)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// What a completed level's save costs the frame that completes it: the frames of `levels` levels are
// timed one by one; the time is the median completing frame (the save to disk included), beside the
// median and the 99th percentile of all frames of the same run. The ratio completing/median is the
// figure to watch: a save that shows as a hitch makes it large.
void BM_LevelCompletingFrame(benchmark::State& state) {
    for (auto _ : state) {
        BenchGame game;
        std::vector<double> all;
        std::vector<double> completing;
        while (game.Events().LevelsCompleted() < 12) {
            const int before = game.Events().LevelsCompleted();
            const auto start = Clock::now();
            game.Frame();
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            all.push_back(us);
            if (game.Events().LevelsCompleted() > before)
                completing.push_back(us);
        }
        const auto at = [](std::vector<double> v, double q) {
            std::sort(v.begin(), v.end());
            return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
        };
        const double median = at(all, 0.5);
        state.SetIterationTime(at(completing, 0.5) / 1e6);
        state.counters["frame_median_us"] = median;
        state.counters["frame_p99_us"] = at(all, 0.99);
        state.counters["completing_max_us"] = at(completing, 1.0);
        state.counters["completing_over_median"] = at(completing, 0.5) / median;
    }
}
BENCHMARK(BM_LevelCompletingFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);

// The save of one completed level alone: the level number set, then the store committed as a pause
// does it (changed buckets written, one SQLite transaction synced to disk; argument 0), and as a
// completed level does it (the same handed to the store's thread; argument 1: the time is what the
// frame waits, the write itself goes on beside it and is waited for outside the timing).
// A fixed count of saves, not a minimum time: with argument 1 the timed part is a small share of each
// save, so a minimum time of timed work meant tens of thousands of synced writes (minutes of the disk).
void BM_SaveOfACompletedLevel(benchmark::State& state) {
    BenchGame game;
    game.Frame();
    GVCore::SaveData::SaveDataManager& saves = *GVCore::Umbrella::Instance()->Core()->GetSaveDataManager();
    int level = 0;
    for (auto _ : state) {
        Engine::Prefs::SetInt("CurrentLevel", ++level);
        if (state.range(0) == 0) {
            saves.Save();
        } else {
            saves.SaveToDisk();
            Engine::Prefs::SaveInBackground();
            state.PauseTiming();
            Engine::Prefs::Save(); // waits for the thread
            state.ResumeTiming();
        }
    }
    state.SetLabel(state.range(0) == 0 ? "waiting for the disk" : "in the background");
}
BENCHMARK(BM_SaveOfACompletedLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace
