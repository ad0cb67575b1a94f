// How hard the levels are: the shipped game's series does not fall over its sixty levels nor after them,
// and the rule names a level that falls, one past the list easier than the last shipped, or one the bot
// could not finish.
#include "tests/support/LevelsFixture.h"

#include "app/levels/Difficulty.h"
#include "level/ScenarioManager.h"

#include <set>
#include <sstream>

namespace LevelsTest {

using namespace TestSupport;
namespace {

using LevelCheck::DifficultyRow;

TEST(Difficulty, TheShippedSeriesNeverFallsAndThePastListLevelsAreTopChunks) {
    std::ostringstream out;
    EXPECT_TRUE(LevelCheck::ReportDifficulty(AssetsDir(), out)) << out.str();
    const int shipped = Chunks::SHIPPED_LEVEL_COUNT;
    const int pool = static_cast<int>(Chunks::TopDifficultyChunks.size());
    const std::vector<DifficultyRow> rows =
        LevelCheck::MeasureDifficulty(AssetsDir(), shipped - 1, shipped + 2);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].scene, Chunks::ShippedLevel(shipped - 2));
    EXPECT_EQ(rows[1].scene, Chunks::ShippedLevel(shipped - 1));
    EXPECT_EQ(rows[2].scene, GVGameplay::ScenarioManager::TopDifficultyChunk(shipped));
    for (const DifficultyRow& row : rows) {
        EXPECT_FALSE(row.problem) << row.Line();
        EXPECT_EQ(row.stages, 3) << row.Line();
        EXPECT_EQ(row.lockedAxes, 0) << row.Line();
    }
    // The report covers every shipped level and one round through the top chunks.
    const std::string text = out.str();
    EXPECT_NE(text.find(std::to_string(shipped + pool) + " levels measured: the difficulty never falls"),
              std::string::npos)
        << text;
    std::set<std::string> pastList;
    for (int level = shipped; level < shipped + pool; ++level)
        pastList.insert(GVGameplay::ScenarioManager::TopDifficultyChunk(level));
    EXPECT_EQ(pastList.size(), static_cast<size_t>(pool));
}

DifficultyRow Row(int level, float botSeconds, std::optional<std::string> problem = std::nullopt) {
    DifficultyRow r;
    r.level = level;
    r.scene = "S" + std::to_string(level);
    r.stages = 3;
    r.botSeconds = botSeconds;
    r.problem = std::move(problem);
    return r;
}

TEST(Difficulty, TheRuleNamesEveryFall) {
    // Scores are bot seconds + 3 stages + 2 free axes: 15 s scores 20.
    struct Case {
        const char* what;
        int shipped;
        std::vector<DifficultyRow> rows;
        std::vector<std::string> problems;
    } cases[] = {
        {"rising, a small fall", 10, {Row(1, 15), Row(2, 25), Row(3, 22)}, {}},
        {"a fall of more than 20%",
         10,
         {Row(1, 15), Row(2, 25), Row(3, 18)},
         {"level 3 (S3): difficulty 23.0 falls more than 20% below level 2's 30.0"}},
        // Past a list of two, every level is held to level 2, the last shipped one, not to the one before.
        {"past the list",
         2,
         {Row(1, 15), Row(2, 25), Row(3, 30), Row(4, 22), Row(5, 17)},
         {"level 5 (S5): difficulty 22.0 falls more than 20% below level 2's 30.0"}},
        {"not measured",
         10,
         {Row(1, 15), Row(2, 0, "the bot did not finish it in 180 s")},
         {"level 2 (S2): the bot did not finish it in 180 s"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelCheck::DifficultyProblems(c.rows, c.shipped), c.problems) << c.what;
}

TEST(Difficulty, TheScoreCountsEachPart) {
    EXPECT_FLOAT_EQ(LevelCheck::DifficultyScore(1, 1, 90, 5.5f), 5.5f + 1 + 1 + 0.9f);
    EXPECT_FLOAT_EQ(LevelCheck::DifficultyScore(3, 0, 400, 30), 30 + 3 + 2 + 4);
    EXPECT_EQ(Row(12, 15).Line(), "  12  S12      3 stages  0 locked    0 deg   15.0 s  difficulty  20.0");
}

} // namespace
} // namespace LevelsTest
