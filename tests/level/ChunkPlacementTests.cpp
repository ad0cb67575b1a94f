// Chunks placing themselves end to end as their scenes arrive.
#include "tests/support/LevelFixture.h"

using Engine::Vec3;
using GVGameplay::Chunk;
using GVGameplay::Loader;
using GVGameplay::ScenarioManager;
using TestSupport::LevelFixture;

namespace {

// Each axis is compared separately, so a failure shows which axis is off. These are EXPECT checks,
// so the test goes on after a mismatch; `what` tells the calls apart.
void ExpectAt(const Vec3& actual, const Vec3& expected, const std::string& what) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << what;
}

// The result keeps the order of the level's chunk list, which the tests index as load order. Call
// it after the step in which the chunks arrive: GetChunksForLevel throws for a level with no
// registered chunk.
std::vector<Vec3> ChunkPositions(const ScenarioManager& generator, int level) {
    std::vector<Vec3> out;
    for (const auto& chunk : generator.GetChunksForLevel(level))
        out.push_back(chunk->Owner().Position());
    return out;
}

} // namespace

class ChunkPlacementTest : public LevelFixture {};

TEST_F(ChunkPlacementTest, ChunksLineUpEndToEndInLoadOrder) {
    auto& generator = Generator(Loader::OVERRIDE_DIFFICULTY);
    // Both requests are filed under level 0 before any step runs, so one Step brings both chunks
    // in. EndTen takes x from 0 to 10, then EndSix from 10 to 16.
    generator.GenerateSceneByName(0, "EndTen", nullptr, true);
    generator.LoadChunk("EndSix", 0);
    Step();
    const auto positions = ChunkPositions(generator, 0);
    ASSERT_EQ(positions.size(), 2u);
    ExpectAt(positions[0], {0, 0, 0}, "first chunk");
    ExpectAt(positions[1], {10, 0, 0}, "second chunk");
    ExpectAt(ScenarioManager::NextChunkPosition(), {16, 0, 0}, "next placement");
    // Children move with their chunk.
    ExpectAt(generator.GetChunksForLevel(0)[1]->Owner().FindChild("Block")->Position(), {11, 0, 0}, "block");

    // A zero end point leaves the next placement at the chunk's own position.
    generator.LoadChunk("EndZero", 0);
    Step();
    ExpectAt(ChunkPositions(generator, 0)[2], {16, 0, 0}, "zero-length chunk");
    ExpectAt(ScenarioManager::NextChunkPosition(), {16, 0, 0}, "after the zero-length chunk");
}

TEST_F(ChunkPlacementTest, NextLevelStartsWhereThePreviousOneEnded) {
    auto& generator = Generator(Loader::SCALE_DIFFICULTY);
    // Level 0: five "Template" chunks, each two units long.
    generator.GenerateScenario(0, nullptr, false);
    Step();
    const auto first = ChunkPositions(generator, 0);
    ASSERT_EQ(first.size(), 5u);
    for (size_t i = 0; i < first.size(); ++i)
        ExpectAt(first[i], {2.0f * static_cast<float>(i), 0, 0}, "level 0 chunk " + std::to_string(i));
    ExpectAt(ScenarioManager::NextChunkPosition(), {10, 0, 0}, "end of level 0");

    bool cleaned = false;
    generator.CleanScenario(0, [&] {
        cleaned = true;
        // Level 1 is requested from inside the clean-up callback, which runs during the next Step.
        // Its scene therefore needs one more Step to arrive, hence the two below.
        generator.GenerateScenario(1, nullptr, false);
    });
    Step();
    ASSERT_TRUE(cleaned);
    // Checked between the two steps: the start of level 1 is already fixed at the end of level 0,
    // before its chunk exists.
    ExpectAt(ScenarioManager::CurrentChunkPosition(), {10, 0, 0}, "start of level 1");
    Step();
    const auto second = ChunkPositions(generator, 1);
    ASSERT_EQ(second.size(), 1u);
    ExpectAt(second[0], {10, 0, 0}, "level 1 chunk");
    ExpectAt(ScenarioManager::NextChunkPosition(), {12, 0, 0}, "end of level 1");
    // Only the current level's chunks remain.
    EXPECT_EQ(World().FindComponents<Chunk>().size(), 1u);

    // Reset: the level goes back to the origin.
    generator.GenerateSceneByName(2, "EndSix", nullptr, true);
    Step();
    ExpectAt(ChunkPositions(generator, 2)[0], {0, 0, 0}, "reset level");
}

TEST_F(ChunkPlacementTest, ChunkWithoutAGeneratorStartsAtTheOriginAndMakesOne) {
    ASSERT_EQ(ScenarioManager::Registered(), nullptr);
    ExpectAt(ScenarioManager::NextChunkPosition(), {0, 0, 0}, "no generator");
    // The scene is loaded through the world, not through a generator. The arriving chunk causes a
    // temporary one to exist, registers there under level 0 and moves the next placement to x = 6.
    World().LoadScene("EndSix", Engine::LoadSceneMode::Additive);
    Step();
    ScenarioManager* generator = ScenarioManager::Registered();
    ASSERT_NE(generator, nullptr);
    EXPECT_TRUE(ScenarioManager::isTemporaryInstance());
    ExpectAt(ScenarioManager::NextChunkPosition(), {6, 0, 0}, "after the chunk");
    EXPECT_EQ(generator->GetChunksForLevel(0).size(), 1u);
}
