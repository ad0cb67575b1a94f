// The level generator: the shipped scenes are exactly its output, its layouts are puzzles with the
// junction between stages on the turning axis, and other seeds give other levels that still pass.
#include "engine/assets/Json.h"
#include "tests/support/LevelsFixture.h"

#include "tools/levelgen/LevelGen.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace LevelsTest {

using namespace TestSupport;
namespace {

using LevelGen::CubeKind;
using LevelGen::Layout;
using LevelGen::LevelParams;

// Binary mode keeps the bytes as stored, line endings included, so the text can be compared
// exactly. A file that does not open gives an empty string rather than an error, and the
// comparison in the caller then fails.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The reference points into a function-local static list, so it stays valid for the whole run.
// Tests that change parameters take a copy first. An unknown name throws, so a misspelt level
// fails its test at once.
const LevelParams& Shipped(const std::string& name) {
    static const std::vector<LevelParams> levels = LevelGen::ShippedLevels();
    for (const LevelParams& s : levels)
        if (s.name == name)
            return s;
    throw std::invalid_argument("no shipped level " + name);
}

// The shipped levels' layouts, made once for the suite.
const Layout& ShippedLayout(const LevelParams& params) {
    // The name alone is the key: parameters edited under a shipped name would get the layout
    // cached before the edit. Changed parameters therefore go straight to `LevelGen::Generate`.
    // References into a map survive later insertions, so callers may keep the result.
    static std::map<std::string, Layout> layouts;
    auto it = layouts.find(params.name);
    if (it == layouts.end())
        it = layouts.emplace(params.name, LevelGen::Generate(params)).first;
    return it->second;
}

class GeneratorTest : public LevelsFixture {};

TEST_F(GeneratorTest, TheShippedLevelsAreTheLevelListAndTheTemplate) {
    std::vector<std::string> names;
    for (const LevelParams& s : LevelGen::ShippedLevels())
        names.push_back(s.name);
    // Vectors compare in order, so the generator has to list the levels in playing order with the
    // template last.
    EXPECT_EQ(names, ChunkSceneNames());
}

TEST_F(GeneratorTest, TheShippedScenesAreTheGeneratorsOutput) {
    // The scene files are committed; they must not drift from the generator (remake them with
    // `vantage-levelgen all`).
    for (const LevelParams& params : LevelGen::ShippedLevels()) {
        const std::string file = AssetsDir() + "/scenes/levels/" + params.name + ".scene.json";
        const std::string expected =
            LevelGen::FormatScene(LevelGen::SceneDocument(params, LevelGen::Generate(params)));
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both whole scene texts on a
        // mismatch.
        EXPECT_TRUE(ReadFile(file) == expected) << file << " differs from the generator's output";
    }
}

TEST_F(GeneratorTest, StagesMeetOnTheTurningAxisAndTheWalkIsShort) {
    for (const LevelParams& params : LevelGen::ShippedLevels()) {
        SCOPED_TRACE(params.name);
        const Layout& layout = ShippedLayout(params);
        ASSERT_EQ(layout.routes.size(), params.targetYaws.size());
        // Written as `k + 1 <` so that a single-stage level has no junction to check and an empty
        // list does not wrap the unsigned subtraction.
        for (size_t k = 0; k + 1 < layout.routes.size(); ++k) {
            // The character waits on the vertical axis through the pivot while the content turns.
            const LevelGen::PointOut& end = layout.routes[k].back();
            const LevelGen::PointOut& next = layout.routes[k + 1].front();
            EXPECT_EQ(end.cell, next.cell);
            EXPECT_EQ(end.cube, next.cube);
            // The height is left free: a point at (0, y, 0) stays where it is under any yaw.
            EXPECT_EQ(end.cell.x, 0);
            EXPECT_EQ(end.cell.z, 0);
        }
        // Filled completely before the routes are looked at, since the free-cell check below needs
        // every cube of the level, not just those of one stage.
        std::set<LevelGen::Int3> cubeCells;
        for (const LevelGen::CubeOut& c : layout.cubes)
            EXPECT_TRUE(cubeCells.insert(c.cell).second) << "two cubes in one cell";
        for (const auto& route : layout.routes)
            for (size_t i = 0; i < route.size(); ++i) {
                // Each waypoint one unit above its own cube, in a free cell.
                EXPECT_EQ(route[i].cell - layout.cubes[static_cast<size_t>(route[i].cube)].cell,
                          (LevelGen::Int3{0, 1, 0}));
                EXPECT_FALSE(cubeCells.count(route[i].cell));
                // A walked segment is at most 3 units, so the walk never crawls across the screen.
                if (i + 1 < route.size() && !route[i].breakPoint) {
                    // The step after a break point is not held to this limit. Lengths are compared
                    // squared to stay in integers: (3, 0, 0) gives 9 and passes, (3, 1, 0) gives
                    // 10 and fails.
                    const LevelGen::Int3 d = route[i + 1].cell - route[i].cell;
                    EXPECT_LE(d.x * d.x + d.y * d.y + d.z * d.z, 9);
                }
            }
        EXPECT_EQ(layout.cubes[static_cast<size_t>(layout.routes.front().front().cube)].kind,
                  CubeKind::START);
        EXPECT_EQ(layout.cubes[static_cast<size_t>(layout.routes.back().back().cube)].kind, CubeKind::GOAL);
    }
}

TEST_F(GeneratorTest, AStageIsWholeOnlyAtItsTarget) {
    const LevelParams& params = Shipped("B18");
    const Layout& layout = ShippedLayout(params);
    for (int k = 0; k < 3; ++k) {
        const Engine::Vec3 target{0, params.targetYaws[static_cast<size_t>(k)], 0};
        EXPECT_TRUE(LevelGen::WalkwayWhole(layout, k, target));
        // Each miss is added to the target: for a target yaw of 90 the yaws tried are 100, 80, 180
        // and 270, and the pitches are 10 and -10.
        for (const Engine::Vec3& miss :
             {Engine::Vec3{10, 0, 0}, Engine::Vec3{-10, 0, 0}, Engine::Vec3{0, 10, 0},
              Engine::Vec3{0, -10, 0}, Engine::Vec3{0, 90, 0}, Engine::Vec3{0, 180, 0}})
            EXPECT_FALSE(LevelGen::WalkwayWhole(layout, k, target + miss))
                << "stage " << k << " missed by " << miss;
    }
    EXPECT_FALSE(LevelGen::WalkwayWhole(layout, 0, params.start));
    // Stages count from zero, so 3 is the first index past this three-stage level.
    EXPECT_THROW(LevelGen::WalkwayWhole(layout, 3, {}), std::out_of_range);
}

TEST_F(GeneratorTest, OtherSeedsMakeOtherLevelsThatPassTheChecker) {
    for (const char* name : {"J01", "M_05", "B13"}) {
        LevelParams params = Shipped(name);
        // Fetched before the name and seed change below, while the parameters still match their
        // cache key.
        const Layout& shipped = ShippedLayout(params);
        for (std::uint32_t seed : {11u, 12u}) {
            params.seed = seed;
            // A name of its own keeps this document apart from the shipped scene in the asset
            // database.
            params.name = std::string(name) + "_seed" + std::to_string(seed);
            const Layout layout = LevelGen::Generate(params);
            std::vector<LevelGen::Int3> a, b;
            for (const auto& c : layout.cubes)
                a.push_back(c.cell);
            for (const auto& c : shipped.cubes)
                b.push_back(c.cell);
            EXPECT_NE(a, b) << params.name;
            // MakeWorld replaces the fixture's previous world, so each seed is checked without
            // objects left from the one before.
            Engine::World& world = MakeWorld();
            world.Assets().AddSceneDocument(params.name, LevelGen::SceneDocument(params, layout));
            // The generator makes solvable puzzles; whether a cluster is large enough beside its own
            // turn to fill a phone is the checker's call (the shipped list picks seeds that pass), so only
            // that may be said of another seed.
            const LevelCheck::SceneReport report = LevelCheck::CheckScene(world, params.name);
            // An empty list passes; a problem of any other kind fails, even beside a permitted
            // one.
            for (const std::string& problem : report.problems)
                EXPECT_NE(problem.find("the cluster fills only"), std::string::npos) << problem;
            EXPECT_EQ(report.cubes, static_cast<int>(layout.cubes.size()));
        }
    }
}

TEST_F(GeneratorTest, UnusableParametersAreRefused) {
    // Each edit is applied to J01, a single-stage level that turns left-right only, and spoils it
    // in one respect.
    const std::vector<std::pair<const char*, std::function<void(LevelParams&)>>> cases{
        {"no stages",
         [](LevelParams& s) {
             s.targetYaws.clear();
             s.cubesPerStage.clear();
         }},
        {"four stages",
         [](LevelParams& s) {
             // Four yaws come with four counts, so a mismatch between the two lists cannot be what
             // gets this refused.
             s.targetYaws = {0, 90, 0, 90};
             s.cubesPerStage = {5, 5, 5, 5};
         }},
        {"counts do not match",
         [](LevelParams& s) {
             s.cubesPerStage = {5, 5};
         }},
        {"too few cubes", [](LevelParams& s) { s.cubesPerStage = {2}; }},
        {"a yaw off the grid", [](LevelParams& s) { s.targetYaws = {45}; }},
        {"the same target twice",
         [](LevelParams& s) {
             s.targetYaws = {0, 0};
             s.cubesPerStage = {5, 5};
         }},
        {"pitch of a locked x", [](LevelParams& s) { s.start.x = 20; }},
        {"start outside the y clamp", [](LevelParams& s) { s.yClamp = 45; }},
        {"no window", [](LevelParams& s) { s.tolerance = 0; }},
        {"no snap speed", [](LevelParams& s) { s.minSpeed = 0; }},
        {"no push", [](LevelParams& s) { s.maxPush = 0; }},
    };
    for (const auto& [why, edit] : cases) {
        // A fresh copy for each case, so edits do not add up. It is made outside EXPECT_THROW
        // because `Shipped` throws the same exception type, and a wrong name would otherwise pass
        // as a refusal.
        LevelParams params = Shipped("J01");
        edit(params);
        EXPECT_THROW(LevelGen::Generate(params), std::invalid_argument) << why;
    }
}

TEST_F(GeneratorTest, TheSceneTextHasOneObjectPerLine) {
    const LevelParams& params = Shipped("Template");
    const Engine::Json doc = LevelGen::SceneDocument(params, LevelGen::Generate(params));
    const std::string text = LevelGen::FormatScene(doc);
    // The round trip shows that the hand-laid text loses nothing, numbers included.
    EXPECT_EQ(Engine::Json::parse(text), doc);
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    // Four lines frame the objects, two of them before the first: 10 objects make 14 lines.
    EXPECT_EQ(lines, doc["objects"].size() + 4);
    // `rfind` from position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(text.rfind("{\n  \"objects\": [\n    {\"id\": 1, \"name\": \"Template\", \"parent\": 0, ", 0),
              0u);
}

} // namespace
} // namespace LevelsTest
