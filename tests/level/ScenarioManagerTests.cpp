// The scenario generator: the three modes with the shipped tables, looping, records and clean-up.
#include "engine/assets/Json.h"
#include "tests/support/LevelFixture.h"

#include "engine/platform/Random.h"
#include "engine/platform/StaticResets.h"

#include <functional>
#include <limits>
#include <set>
#include <utility>
#include <vector>

using GVGameplay::Loader;
using GVGameplay::ScenarioManager;
using TestSupport::LevelFixture;
using Names = std::vector<std::string>;

namespace {

// The next draw of the shared generator, compared with a stream of a known seed to tell whether the
// generator was re-seeded (and how far it was advanced).
int NextDraw() {
    // The range must equal the one in DrawAfter's last draw, or the two values can't be compared.
    // The call itself uses up a draw, so seed again before the next comparison.
    return Engine::Random::Range(0, 1 << 30);
}

// The next draw after re-seeding with `seed` and drawing from the given [min, max) ranges.
int DrawAfter(int seed, const std::vector<std::pair<int, int>>& draws) {
    // A negative seed is sign-extended to 64 bits by the two casts. The number and the ranges of
    // the listed draws both have to match what the generator is expected to do, since each one
    // moves the stream on.
    Engine::Rng rng(static_cast<uint64_t>(static_cast<int64_t>(seed)));
    for (auto [min, max] : draws)
        (void)rng.Range(min, max);
    return rng.Range(0, 1 << 30);
}

// Runs an action once, in the update phase of its first frame.
struct OnceInUpdate : Engine::Component {
    std::function<void()> action;
    void OnUpdate() override {
        // The member is emptied before the call, so later frames find nothing to run, and the
        // local `run` keeps the captured state alive while the action executes.
        if (auto run = std::exchange(action, nullptr))
            run();
    }
};

} // namespace

class ScenarioManagerTest : public LevelFixture {};

TEST_F(ScenarioManagerTest, LoopedLevelReplaysTheLastBufferScenes) {
    struct Case {
        int buffer;
        std::vector<int> expected; // levels 30 to 36
    };
    // A buffer of n replays levels 30 - n to 29 in a cycle. With 5, level 30 gives 25, level 34
    // gives 29 and level 35 starts again at 25. With -1 there is no cycle and each later level
    // stays on 29.
    const Case cases[] = {
        {1, {29, 29, 29, 29, 29, 29, 29}},
        {5, {25, 26, 27, 28, 29, 25, 26}},
        {30, {0, 1, 2, 3, 4, 5, 6}},
        {-1, {29, 29, 29, 29, 29, 29, 29}},
    };
    auto& generator = Generator(Loader::LOAD_SIMPLE);
    for (const Case& c : cases) {
        generator.SetLoopedLevelBuffer(c.buffer);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(generator.GetLoopedLevel(30 + i), c.expected[static_cast<size_t>(i)])
                << "buffer " << c.buffer << ", level " << 30 + i;
    }
    // Level 29 is still inside the list, so it has no looped counterpart and the call throws
    // instead of returning 29.
    EXPECT_THROW(generator.GetLoopedLevel(29), std::out_of_range);
}

TEST_F(ScenarioManagerTest, LoadSimpleMapsEveryLevelOfTheListToItsScene) {
    const Names expected = {"J01", "J02", "B05", "M_01", "M_04", "M_02", "J03", "M_03", "M_05", "B02",
                            "B04", "B06", "B07", "J04",  "B08",  "M_06", "B10", "B11",  "B09",  "B03",
                            "B12", "J05", "B16", "B01",  "J06",  "B17",  "B14", "B15",  "B13",  "B18"};
    auto& generator = Generator(Loader::LOAD_SIMPLE);
    Engine::Random::InitState(7);
    for (int level = 0; level < 30; ++level) {
        generator.GenerateScenario(level, nullptr, true);
        // No Step runs in this loop: the scene name is filed when the request is made, not when
        // the scene arrives.
        EXPECT_EQ(generator.LoadedChunkNames().at(level), Names{expected[static_cast<size_t>(level)]});
        // This is a recorded 0, not a missing entry; a level that was never generated makes
        // GetScenarioSize throw.
        EXPECT_EQ(generator.GetScenarioSize(level), 0);
    }
    // The random generator is not touched in this mode.
    EXPECT_EQ(NextDraw(), DrawAfter(7, {}));
}

// The game's mode: the sixty shipped levels, then the top difficulty without end, never looping back.
TEST_F(ScenarioManagerTest, LoadShippedPlaysTheListThenTheTopDifficultyRoundAfterRound) {
    auto& generator = Generator(Loader::LOAD_SHIPPED);
    Engine::Random::InitState(7);
    for (int level = 0; level < Chunks::SHIPPED_LEVEL_COUNT; ++level) {
        generator.GenerateScenario(level, nullptr, false);
        EXPECT_EQ(generator.LoadedChunkNames().at(level), Names{Chunks::ShippedLevel(level)});
    }
    // These lines pin the seam in the list: index 29 is the last of the simple levels, index 30
    // already has a name that counts from one, and index 60 is out of range.
    EXPECT_EQ(Chunks::ShippedLevel(29), "B18");
    EXPECT_EQ(Chunks::ShippedLevel(30), "L31");
    EXPECT_EQ(Chunks::ShippedLevel(59), "L60");
    EXPECT_THROW(Chunks::ShippedLevel(60), std::out_of_range);
    // Past the list: each round plays every top chunk once, and no chunk twice in a row.
    const int pool = static_cast<int>(Chunks::TopDifficultyChunks.size());
    // Declared outside the round loop so that the last chunk of one round is also compared with
    // the first of the next. It starts empty, so the very first comparison passes.
    std::string previous;
    for (int round = 0; round < 20; ++round) {
        std::set<std::string> seen;
        for (int i = 0; i < pool; ++i) {
            const int level = Chunks::SHIPPED_LEVEL_COUNT + round * pool + i;
            const std::string& name = ScenarioManager::TopDifficultyChunk(level);
            EXPECT_NE(name, previous) << "level " << level;
            seen.insert(name);
            previous = name;
        }
        // A round asks for `pool` names, so a set of that size means that none was repeated and
        // none was left out.
        EXPECT_EQ(seen.size(), static_cast<size_t>(pool)) << "round " << round;
    }
    // GenerateScenario has to pick the same chunk as the static lookup, which depends on the level
    // number alone and needs no instance.
    generator.GenerateScenario(Chunks::SHIPPED_LEVEL_COUNT + 5, nullptr, false);
    EXPECT_EQ(generator.LoadedChunkNames().at(Chunks::SHIPPED_LEVEL_COUNT + 5),
              Names{ScenarioManager::TopDifficultyChunk(Chunks::SHIPPED_LEVEL_COUNT + 5)});
    // One level before the end of the list belongs to ShippedLevel, so the lookup for the top
    // chunks refuses it.
    EXPECT_THROW(ScenarioManager::TopDifficultyChunk(Chunks::SHIPPED_LEVEL_COUNT - 1), std::out_of_range);
    // The biggest level number is served too.
    EXPECT_FALSE(ScenarioManager::TopDifficultyChunk(std::numeric_limits<int>::max()).empty());
    // The shared random generator is not touched in this mode.
    EXPECT_EQ(NextDraw(), DrawAfter(7, {}));
}

TEST_F(ScenarioManagerTest, SceneArrivesNextFrameAndTheCallbackComesWithIt) {
    auto& generator = Generator(Loader::LOAD_SIMPLE);
    // -1 marks a frame not reached yet. The callbacks below capture these locals by reference, so
    // the steps that run them must stay inside this test.
    long long requestFrame = -1, calledInFrame = -1;
    int calls = 0;
    // The request is made in the middle of a frame, from a per-frame update.
    World().CreateObject("Driver")->AddComponent<OnceInUpdate>()->action = [&] {
        requestFrame = World().FrameCount();
        generator.GenerateScenario(
            0,
            [&] {
                ++calls;
                calledInFrame = World().FrameCount();
                // By now the chunk has arrived and registered.
                EXPECT_EQ(generator.GetChunksForLevel(0).size(), 1u);
            },
            false);
    };
    // The first step runs the update that makes the request, and the scene must not appear within
    // that same frame. The second step brings the scene and the callback together.
    Step();
    ASSERT_NE(requestFrame, -1);
    EXPECT_EQ(World().FindScene("J01"), nullptr);
    EXPECT_EQ(calls, 0);
    Step();
    EXPECT_NE(World().FindScene("J01"), nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calledInFrame, requestFrame + 1);
    // Further frames show that the callback is dropped after its one call.
    Step(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(ScenarioManagerTest, LoopBufferFiveReplaysTheLastFiveScenes) {
    auto& generator = Generator(Loader::LOAD_SIMPLE);
    generator.SetLoopedLevelBuffer(5);
    // Level 30 maps to 25, which is B17, and level 34 to 29, which is B18. Level 35 wraps to B17
    // again.
    const Names expected = {"B17", "B14", "B15", "B13", "B18", "B17", "B14"};
    for (int i = 0; i < 7; ++i) {
        generator.GenerateScenario(30 + i, nullptr, false);
        EXPECT_EQ(generator.LoadedChunkNames().at(30 + i), Names{expected[static_cast<size_t>(i)]});
    }
}

TEST_F(ScenarioManagerTest, NoLoopFilesNamesUnderTheLastLevelAndCleansThem) {
    auto& generator = Generator(Loader::LOAD_SIMPLE);
    generator.SetLoopedLevelBuffer(-1);
    // Three levels in a row share the name slot of level 29. If cleaning one left its name behind,
    // the next pass would find more than the single B18 it expects.
    for (int level : {45, 46, 47}) {
        int loaded = 0;
        generator.GenerateScenario(
            level, [&] { ++loaded; }, false);
        // The names live under level 29, the count and the registrations under the level itself.
        EXPECT_EQ(generator.LoadedChunkNames().size(), 1u);
        EXPECT_EQ(generator.LoadedChunkNames().at(29), Names{"B18"});
        EXPECT_EQ(generator.GetScenarioSize(level), 0);
        EXPECT_EQ(generator.LoadingScenario(), level);
        Step();
        ASSERT_EQ(loaded, 1);
        ASSERT_EQ(generator.GetChunksForLevel(level).size(), 1u);
        // Ref compares equal to nullptr once its chunk is destroyed, so it can be tested after the
        // clean-up without touching a dead object.
        Engine::Ref<GVGameplay::Chunk> chunk = generator.GetChunksForLevel(level).front();

        int cleaned = 0;
        // Cleaning is asked for by the real level, 45 for instance, yet it must also clear the
        // name kept under 29. Names and roots go at once, while the callback waits for the next
        // step.
        generator.CleanScenario(level, [&] { ++cleaned; });
        EXPECT_TRUE(generator.LoadedChunkNames().empty());
        EXPECT_TRUE(generator.LoadedChunkRoots().empty());
        EXPECT_EQ(cleaned, 0);
        Step();
        EXPECT_EQ(cleaned, 1);
        EXPECT_EQ(chunk, nullptr);
        // The chunk is gone after the first step, but the check that its scene is gone waits for
        // this second one.
        Step();
        EXPECT_EQ(World().FindScene("B18"), nullptr) << "level " << level;
    }
}

TEST_F(ScenarioManagerTest, CleanAllUnloadsALevelPastTheEndOfAListThatDoesNotLoop) {
    auto& generator = Generator(Loader::LOAD_SIMPLE);
    generator.SetLoopedLevelBuffer(-1);
    generator.GenerateScenario(45, nullptr, false);
    Step();
    ASSERT_EQ(generator.GetChunksForLevel(45).size(), 1u);
    Engine::Ref<GVGameplay::Chunk> chunk = generator.GetChunksForLevel(45).front();
    // For level 45 the name sits under 29 and the chunk under 45, so CleanAll has to empty both
    // records although their keys differ.
    generator.CleanAll(nullptr);
    EXPECT_TRUE(generator.LoadedChunkNames().empty());
    EXPECT_TRUE(generator.LoadedChunkRoots().empty());
    Step(2);
    EXPECT_EQ(chunk, nullptr);
    EXPECT_EQ(World().FindScene("B18"), nullptr);
}

TEST_F(ScenarioManagerTest, InvalidLoopBufferIsRejectedAndMeansNoLoop) {
    struct Case {
        int buffer;
        bool valid;
    };
    // Valid values are -1 for no loop and 1 to 30, the length of the list. 0 and 31 sit just
    // outside that range and -2 just below the no-loop mark.
    const Case cases[] = {{0, false}, {31, false}, {-2, false}, {-1, true}, {1, true}, {30, true}};
    auto& generator = Generator(Loader::LOAD_SIMPLE);
    for (const Case& c : cases) {
        // A fresh capture for each case keeps an error logged by an earlier buffer out of this
        // case's count.
        Engine::LogCapture log;
        generator.SetLoopedLevelBuffer(c.buffer);
        if (c.valid) {
            EXPECT_EQ(log.Count(Engine::LogType::Error), 0) << c.buffer;
            EXPECT_EQ(generator.LoopedLevelBuffer(), c.buffer);
        } else {
            EXPECT_TRUE(
                log.Contains(Engine::LogType::Error, "looped level buffer " + std::to_string(c.buffer)))
                << c.buffer;
            EXPECT_EQ(generator.LoopedLevelBuffer(), -1);
            generator.GenerateScenario(31, nullptr, false);
            EXPECT_EQ(generator.LoadedChunkNames().at(29), Names{"B18"}) << c.buffer;
            // Empties the slot of level 29 again, since the next rejected buffer expects exactly
            // one name there.
            generator.CleanScenario(31, nullptr);
        }
    }
}

TEST_F(ScenarioManagerTest, InvalidLoopBufferFromASceneFileIsRejectedWhenLoaded) {
    Engine::LogCapture log;
    World().LoadScene("LoopSettings", Engine::LoadSceneMode::Additive);
    Step();
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "looped level buffer 0"));
    // The generator that came with the scene is the one returned, so no temporary instance is
    // made. Its bad buffer was replaced during loading, without a call to the setter from here.
    ScenarioManager* generator = ScenarioManager::Instance();
    ASSERT_NE(generator, nullptr);
    EXPECT_FALSE(ScenarioManager::isTemporaryInstance());
    EXPECT_EQ(generator->GetLoader(), Loader::LOAD_SIMPLE);
    EXPECT_EQ(generator->LoopedLevelBuffer(), -1);
    generator->GenerateScenario(40, nullptr, false);
    EXPECT_EQ(generator->LoadedChunkNames().at(29), Names{"B18"});
}

TEST_F(ScenarioManagerTest, ScaleDifficultyUsesTheFixedListsOfTheFirstLevels) {
    auto& generator = Generator(Loader::SCALE_DIFFICULTY);
    Engine::Random::InitState(11);
    generator.GenerateScenario(0, nullptr, false);
    generator.GenerateScenario(1, nullptr, false);
    EXPECT_EQ(generator.LoadedChunkNames().at(0), Names(5, "Template"));
    EXPECT_EQ(generator.LoadedChunkNames().at(1), Names{"Template"});
    EXPECT_EQ(generator.GetScenarioSize(0), 5);
    EXPECT_EQ(generator.GetScenarioSize(1), 1);
    // The fixed lists neither draw nor re-seed: the stream seeded with 11 is still at its start
    // after both levels.
    EXPECT_EQ(NextDraw(), DrawAfter(11, {}));
}

TEST_F(ScenarioManagerTest, ScaleDifficultyDrawsAroundTheLevelDifficulty) {
    // The bounds follow from the target t = level / 5, rounded down. Draws run from t - 2 to t,
    // and negative ones become 0. Level 7 has t = 1, so -1..1 turns into 0..1; level 40 has t = 8,
    // which gives 6..8.
    struct Case {
        int level;
        int size;
        int minDifficulty, maxDifficulty;
    };
    // Levels 2 to 4 aim at 0, so every draw is clamped to 0; level 7 aims at 1, level 12 at 2.
    const Case cases[] = {{2, 3, 0, 0}, {3, 3, 0, 0},  {4, 3, 0, 0},
                          {7, 4, 0, 1}, {12, 4, 0, 2}, {40, 4, 6, 8}};
    for (bool assure : {false, true}) {
        auto& generator = Generator(Loader::SCALE_DIFFICULTY, nullptr, assure);
        for (const Case& c : cases)
            for (int seed = 0; seed < 20; ++seed) {
                // Twenty seeds vary the draws, since a single one might stay inside the bounds by
                // luck.
                Engine::Random::InitState(seed);
                generator.GenerateScenario(c.level, nullptr, false);
                ASSERT_EQ(generator.DifficultyArray().size(), static_cast<size_t>(c.size));
                for (int d : generator.DifficultyArray()) {
                    EXPECT_GE(d, c.minDifficulty) << "level " << c.level;
                    EXPECT_LE(d, c.maxDifficulty) << "level " << c.level;
                }
                EXPECT_EQ(generator.GetScenarioSize(c.level), c.size);
                EXPECT_EQ(generator.LoadedChunkNames().at(c.level),
                          Names(static_cast<size_t>(c.size), "Template"));
                // The same level is generated again for the next seed, and its name list is
                // expected to hold just `size` entries.
                generator.CleanScenario(c.level, nullptr);
            }
        // The chunk draws come after a re-seed with level + 360: one extra draw over the chunk count when
        // every chunk is assured, then draw(0, 0) per chunk of a one-name list.
        Engine::Random::InitState(3);
        generator.GenerateScenario(12, nullptr, false);
        // Level 12 has four chunks. With `assure` the expected stream is advanced five times, once
        // over 0..3 and then once per chunk; without it, four times. The seed 3 set above must
        // leave no trace.
        std::vector<std::pair<int, int>> draws;
        if (assure)
            draws.push_back({0, 4});
        draws.insert(draws.end(), 4, {0, 0});
        EXPECT_EQ(NextDraw(), DrawAfter(12 + 360, draws));
        generator.CleanScenario(12, nullptr);
        // The second pass adds another generator to the same world, so static state from the first
        // is cleared before it.
        Engine::StaticResets::ResetAll();
    }
}

TEST_F(ScenarioManagerTest, DifficultyArrayIsShuffledFromTheCurrentGeneratorState) {
    auto& generator = Generator(Loader::SCALE_DIFFICULTY);
    // Draws come from whatever state the generator is in: the same state gives the same array.
    Engine::Random::InitState(5);
    generator.GenerateDifficultyArray(22);
    // Copied by value, so the second generation can't alter what it is compared with.
    const std::vector<int> first = generator.DifficultyArray();
    Engine::Random::InitState(5);
    generator.GenerateDifficultyArray(22);
    EXPECT_EQ(generator.DifficultyArray(), first);
    // The same draws done by hand: values t-2..t clamped at 0, then Fisher-Yates from the end.
    Engine::Rng rng(5);
    // Level 22 aims at 22 / 5 = 4 and has four chunks, so the values come from 2 to 4 and the
    // clamp changes nothing here.
    std::vector<int> expected(4);
    for (int& v : expected)
        v = std::max(rng.Range(4 - 2, 4 + 1), 0);
    for (int m = 4; m > 1;) {
        // The draw comes before the decrement, so an element may be swapped with itself. For four
        // values this makes three draws, with upper bounds 4, 3 and 2. Changing the order or the
        // bounds would give another array from the same seed.
        const int r = rng.Range(0, m);
        --m;
        std::swap(expected[static_cast<size_t>(m)], expected[static_cast<size_t>(r)]);
    }
    EXPECT_EQ(first, expected);
}

TEST_F(ScenarioManagerTest, OverrideDifficultyDrawsFromTheDesignersTable) {
    auto table = World().Assets().Load<ScenarioDifficulty>("difficulty/Steps");
    ASSERT_EQ(table->Levels.size(), 4u);
    auto& generator = Generator(Loader::OVERRIDE_DIFFICULTY, table);
    EXPECT_EQ(generator.GetScenarioDifficulty(), table);

    for (int run = 0; run < 2; ++run) {
        // The two runs start from different seeds, 100 and 101, yet must leave the stream in the
        // same place, because the level's own seed replaces them.
        Engine::Random::InitState(100 + run);
        generator.GenerateScenario(2, nullptr, false);
        EXPECT_EQ(generator.LoadedChunkNames().at(2), Names(3, "Template"));
        // Not counted in this mode; seeded with 2 + 360 right before the three draws.
        EXPECT_EQ(generator.GetScenarioSize(2), 0);
        EXPECT_EQ(NextDraw(), DrawAfter(362, {{0, 1}, {0, 1}, {0, 1}}));
        generator.CleanScenario(2, nullptr);
    }
    // The fixed lists still take precedence for levels 0 and 1.
    generator.GenerateScenario(0, nullptr, false);
    EXPECT_EQ(generator.LoadedChunkNames().at(0), Names(5, "Template"));
    EXPECT_EQ(generator.GetScenarioSize(0), 5);
    // Past the table: no chunk, but the callback still comes.
    int called = 0;
    // The table holds four levels, 0 to 3, so 4 is the first index past it. The re-seed with 364
    // still happens, but no draw follows it.
    generator.GenerateScenario(
        4, [&] { ++called; }, false);
    EXPECT_EQ(generator.LoadedChunkNames().count(4), 0u);
    EXPECT_EQ(NextDraw(), DrawAfter(364, {}));
    Step();
    EXPECT_EQ(called, 1);
}

TEST_F(ScenarioManagerTest, OverrideDifficultyWithoutATableLoadsNothing) {
    auto& generator = Generator(Loader::OVERRIDE_DIFFICULTY);
    // With neither a fixed list for level 3 nor a table, the request must end quietly, leaving no
    // name and throwing nothing.
    generator.GenerateScenario(3, nullptr, false);
    EXPECT_TRUE(generator.LoadedChunkNames().empty());
}

TEST_F(ScenarioManagerTest, OnDemandInstanceHasTheDefaultSettings) {
    Engine::LogCapture log;
    // No generator exists in this test yet, so Instance makes one on an object of its own. Its
    // default buffer of -1 is a valid setting, which is why no error may be logged.
    ScenarioManager* generator = ScenarioManager::Instance();
    ASSERT_NE(generator, nullptr);
    EXPECT_TRUE(ScenarioManager::isTemporaryInstance());
    EXPECT_EQ(generator->Owner().Name(), "GVGameplay.ScenarioManager");
    EXPECT_EQ(generator->GetLoader(), Loader::OVERRIDE_DIFFICULTY);
    EXPECT_EQ(generator->GetScenarioDifficulty(), nullptr);
    EXPECT_FALSE(generator->AssureEveryChunk());
    EXPECT_EQ(generator->LoopedLevelBuffer(), -1);
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0);
}

TEST_F(ScenarioManagerTest, CleanAllUnloadsEveryLevelAndKeepsTheCounts) {
    auto& generator = Generator(Loader::SCALE_DIFFICULTY);
    generator.GenerateScenario(0, nullptr, false);
    Step();
    generator.GenerateScenario(1, nullptr, false);
    Step();
    ASSERT_EQ(generator.GetChunksForLevel(0).size(), 5u);
    ASSERT_EQ(generator.GetChunksForLevel(1).size(), 1u);
    EXPECT_EQ(World().FindComponents<GVGameplay::Chunk>().size(), 6u);

    int called = 0;
    generator.CleanAll([&] { ++called; });
    EXPECT_TRUE(generator.LoadedChunkNames().empty());
    EXPECT_TRUE(generator.LoadedChunkRoots().empty());
    // Cleaning drops names and roots but not sizes: the entries for levels 0 and 1 stay, so the
    // size of a cleaned level can still be asked for.
    EXPECT_EQ(generator.LevelSizes().size(), 2u);
    EXPECT_EQ(generator.GetScenarioSize(0), 5);
    Step();
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(World().FindComponents<GVGameplay::Chunk>().empty());
    Step();
    EXPECT_EQ(World().FindScene("Template"), nullptr);
}

// Two levels loaded copies of the same scene: cleaning either one unloads its own copies and leaves
// the other level's chunks standing, whichever of the two goes first.
TEST_F(ScenarioManagerTest, CleaningOneOfTwoLevelsOnTheSameSceneUnloadsOnlyItsOwnCopies) {
    // Both orders are tried because the copies share one scene name. Unloading by name alone could
    // remove a copy that belongs to the other level.
    for (int cleanedFirst : {1, 0}) {
        SCOPED_TRACE("level " + std::to_string(cleanedFirst) + " cleaned first");
        auto& generator = Generator(Loader::SCALE_DIFFICULTY);
        generator.GenerateScenario(0, nullptr, false); // five copies of "Template"
        Step();
        generator.GenerateScenario(1, nullptr, false); // one more
        Step();
        const int kept = 1 - cleanedFirst;
        // Holds its own list of references, taken before the clean-up. A reference that turns null
        // afterwards means that the wrong level's chunk was destroyed.
        const std::vector<Engine::Ref<GVGameplay::Chunk>> keptChunks = generator.GetChunksForLevel(kept);
        const size_t keptCount = keptChunks.size();
        generator.CleanScenario(cleanedFirst, nullptr);
        Step(2);
        for (const auto& chunk : keptChunks)
            EXPECT_NE(chunk, nullptr) << "the other level's chunk is still there";
        EXPECT_EQ(World().FindComponents<GVGameplay::Chunk>().size(), keptCount);
        size_t copies = 0;
        // Each chunk came in its own copy of the scene, so the loaded copies must match the kept
        // chunks in number: five when level 1 is cleaned first, one when level 0 is.
        for (Engine::Scene* scene : World().LoadedScenes())
            copies += scene->Name() == "Template";
        EXPECT_EQ(copies, keptCount);
        generator.CleanScenario(kept, nullptr);
        Step(2);
        EXPECT_EQ(World().FindScene("Template"), nullptr);
        // Each pass adds a new generator, so the static state of this one is cleared first.
        GVGameplay::ScenarioManager::ResetForTests();
    }
}

TEST_F(ScenarioManagerTest, SceneWithoutAChunkIsNeverUnloaded) {
    auto& generator = Generator(Loader::OVERRIDE_DIFFICULTY);
    int loaded = 0, cleaned = 0;
    generator.GenerateSceneByName(
        3, "NoChunk", [&] { ++loaded; }, false);
    EXPECT_EQ(generator.LoadedChunkNames().at(3), Names{"NoChunk"});
    Step();
    EXPECT_EQ(loaded, 1);
    // Roots are recorded by chunks as they register. This scene has none, so level 3 has a name
    // but no root, and the clean-up has nothing through which to unload the scene. It still
    // forgets the name and calls back.
    EXPECT_EQ(generator.LoadedChunkRoots().count(3), 0u);
    EXPECT_THROW(generator.GetChunksForLevel(3), std::out_of_range);
    generator.CleanScenario(3, [&] { ++cleaned; });
    Step(2);
    EXPECT_EQ(cleaned, 1);
    EXPECT_NE(World().FindScene("NoChunk"), nullptr);
    EXPECT_TRUE(generator.LoadedChunkNames().empty());
}

TEST_F(ScenarioManagerTest, RecordsAndRulesRefuseBadInput) {
    auto& generator = Generator(Loader::LOAD_SIMPLE);
    EXPECT_THROW(generator.GetScenarioSize(8), std::out_of_range);
    EXPECT_THROW(generator.GenerateScenario(-1, nullptr, false), std::out_of_range);
    EXPECT_THROW(generator.GetLevelSize(-3), std::out_of_range);
    // The refused level -1 must leave no half-made record behind.
    EXPECT_TRUE(generator.LoadedChunkNames().empty());

    struct SizeCase {
        int level, size, difficulty;
    };
    // Levels 0 to 4 have three chunks and later ones four. The difficulty is the level divided by
    // 5, rounded down, with no upper limit: 9 gives 1, 10 gives 2 and 1000 gives 200.
    for (const SizeCase& c :
         {SizeCase{0, 3, 0}, {4, 3, 0}, {5, 4, 1}, {9, 4, 1}, {10, 4, 2}, {1000, 4, 200}}) {
        EXPECT_EQ(generator.GetLevelSize(c.level), c.size) << c.level;
        EXPECT_EQ(generator.GetTotalDifficulty(c.level), c.difficulty) << c.level;
    }
}

TEST_F(ScenarioManagerTest, CalculateProgressIsTheFractionOfTheLevelsHeight) {
    World().Assets().AddSceneDocument(
        "Climb", Engine::Json::parse(R"({"objects": [{"id": 1, "name": "Climb", "active": true, "parent": 0,
            "components": [{"type": "GVGameplay.Chunk", "fields": {"m_endPoint": [0, 8, 0]}}]}]})"));
    auto& generator = Generator(Loader::OVERRIDE_DIFFICULTY);
    // No height yet.
    EXPECT_EQ(generator.CalculateProgress(3), 0.0f);
    // EndTen runs along x only, so the level has a length but no height, and progress has to stay
    // 0 instead of dividing by zero.
    generator.GenerateSceneByName(0, "EndTen", nullptr, true);
    Step();
    EXPECT_EQ(generator.CalculateProgress(3), 0.0f);
    // Placed without a reset, so Climb starts at (10, 0, 0) and ends at (10, 8, 0). A height of 2
    // is then 2 / 8 = 0.25 of the way.
    generator.GenerateSceneByName(1, "Climb", nullptr, false);
    Step();
    // The level runs from y 0 to y 8.
    EXPECT_FLOAT_EQ(generator.CalculateProgress(2), 0.25f);
    EXPECT_FLOAT_EQ(generator.CalculateProgress(8), 1.0f);
}

// A long run records the chunk counts of the levels near the one being played only: the record stays
// the same size however many levels are generated (the count of the level just generated is there).
TEST_F(ScenarioManagerTest, TheCountsOfALongRunStayBounded) {
    auto& generator = Generator(Loader::LOAD_SIMPLE);
    for (int level = 0; level < 2000; ++level) {
        generator.GenerateScenario(level, nullptr, true);
        // The count has to survive this clean-up, since it is read two lines below. No Step runs
        // in the loop, so the requests are cleaned before their scenes arrive.
        generator.CleanScenario(level, nullptr);
        ASSERT_LE(generator.LevelSizes().size(), GVGameplay::ScenarioManager::MAX_RECORDED_SIZES);
        ASSERT_EQ(generator.GetScenarioSize(level), 0);
    }
    // The last level generated is 1999 and the lowest one still recorded is 1984, so a window of
    // sixteen levels remains, the current one included.
    EXPECT_EQ(generator.LevelSizes().begin()->first, 2000 - 16);
}
