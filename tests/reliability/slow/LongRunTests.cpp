// A long run: the bot plays 1,000 levels in one process, far past the end of the level list, so the
// list's loop and the clean-up of every level run hundreds of times. From level 100 on, neither the
// heap nor the world may grow beyond a small bound; under the leak checker the run must end clean.
// Under AddressSanitizer the run is 300 levels: the list still loops several times over, every level's
// memory is checked as it is used and freed, and the leak checker sees the end; the release build plays
// the whole thousand, where growth that takes long to show would show.
#include "tests/support/GameRun.h"

#include "app/bot/AutoplayBot.h"
#include "app/runner/EventStream.h"

#include <malloc.h>

#include <fstream>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#define VANTAGE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTAGE_ASAN 1
#endif
#endif
#ifdef VANTAGE_ASAN
// The sanitizer runtime's count of live allocations (its allocator replaces malloc's statistics).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace TestSupport;

namespace {

// Bytes the program has allocated and not freed.
size_t HeapInUse() {
#ifdef VANTAGE_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

struct Sample {
    int level = 0;
    size_t heap = 0, resident = 0, objects = 0;
};

} // namespace

TEST(LongRun, AThousandLevelsWithoutGrowth) {
    const TempDir dataDir("longrun");
    const fs::path& dir = dataDir.Path();
#ifdef VANTAGE_ASAN
    constexpr int LEVELS = 300;
#else
    constexpr int LEVELS = 1000;
#endif
    constexpr int FIRST = 100;
    constexpr size_t HEAP_BOUND = 1 << 20; // growth allowed from level FIRST to the end
    Engine::StaticResets::ResetAll();
    std::vector<Sample> samples;
    {
        Vantage::Options options;
        options.headless = true;
        options.dataDir = dir.string();
        Vantage::Game game(options);
        Vantage::EventStream events(game.World(), nullptr);
        Vantage::AutoplayBot bot(game.World());
        // Each sample is taken as a level completes, the same moment of every level's life. The world
        // then holds the finished level; its size depends on the level's chunks, so the bound below
        // compares the most objects seen in a stretch of levels with the most seen in the first one.
        events.onEvent = [&](const std::string& event) {
            if (event != "LevelComplete")
                return;
            const int level = events.LevelsCompleted();
            if (level >= FIRST && (level % 50 == 0 || level == FIRST))
                samples.push_back({level, HeapInUse(), ResidentBytes(), game.World().ObjectCount()});
            else if (level >= FIRST)
                samples.push_back({level, 0, 0, game.World().ObjectCount()});
        };
        while (events.LevelsCompleted() < LEVELS) {
            bot.BeforeFrame(1.0 / 60);
            game.Step(1.0 / 60);
            bot.AfterFrame();
            ASSERT_FALSE(bot.Stalled())
                << "at level " << events.LevelsCompleted() << ": " << bot.StallReason();
        }
        game.Quit();
    }
    Engine::StaticResets::ResetAll();

    const Sample& first = samples.front();
    const auto last =
        std::find_if(samples.rbegin(), samples.rend(), [](const Sample& s) { return s.heap != 0; });
    ASSERT_EQ(first.level, FIRST);
    ASSERT_EQ(last->level, LEVELS);
    size_t maxEarly = 0, maxLate = 0;
    for (const Sample& s : samples) {
        if (s.level < FIRST + 100)
            maxEarly = std::max(maxEarly, s.objects);
        if (s.level > LEVELS - 100)
            maxLate = std::max(maxLate, s.objects);
    }
    std::cout << "[ long run ] heap in use at level " << FIRST << ": " << first.heap << " bytes, at level "
              << LEVELS << ": " << last->heap << " bytes; resident " << first.resident << " -> "
              << last->resident << " bytes; objects (most in a hundred levels) " << maxEarly << " -> "
              << maxLate << "\n";
    EXPECT_LE(last->heap, first.heap + HEAP_BOUND);
    EXPECT_LE(maxLate, maxEarly);
    EXPECT_EQ(Engine::PrefsStore::Open(dir / "prefs.sqlite3")->GetInt("CurrentLevel", 0), LEVELS);
}
