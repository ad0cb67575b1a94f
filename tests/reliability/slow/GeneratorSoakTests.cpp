// A soak of the level generator alone: 100,000 levels generated, arrived and cleaned one after another
// in one world, far past what the whole game can play in a test. The heap in use at the end is what it
// was after the first thousand levels: nothing is kept per level for ever.
#include "tests/support/LevelFixture.h"

#include <malloc.h>

#include <iostream>

using GVGameplay::Loader;
using TestSupport::LevelFixture;

namespace {

// Bytes the program has allocated and not freed (malloc's own count; the sanitizer replaces it, and
// the figure is then not malloc's: the test is for the plain build).
size_t MallocInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

class GeneratorSoak : public LevelFixture {};

} // namespace

TEST_F(GeneratorSoak, AHundredThousandLevelsKeepTheHeapFlat) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "malloc's count is not the sanitizer's";
#endif
    constexpr int LEVELS = 100000, FIRST = 1000;
    constexpr size_t HEAP_BOUND = 64 << 10; // a byte a level would already pass it
    auto& generator = Generator(Loader::LOAD_SIMPLE);
    size_t first = 0;
    for (int level = 0; level < LEVELS; ++level) {
        if (level == FIRST)
            first = MallocInUse();
        generator.GenerateScenario(level, nullptr, false);
        Step(); // the level's chunks arrive
        ASSERT_EQ(generator.GetChunksForLevel(level).size(), 1u) << "level " << level;
        generator.CleanScenario(level, nullptr);
        Step(); // and go
    }
    const size_t last = MallocInUse();
    std::cout << "[ generator soak ] heap in use at level " << FIRST << ": " << first << " bytes, at level "
              << LEVELS << ": " << last << " bytes\n";
    EXPECT_LE(last, first + HEAP_BOUND);
    EXPECT_LE(generator.LevelSizes().size(), GVGameplay::ScenarioManager::MAX_RECORDED_SIZES);
}
