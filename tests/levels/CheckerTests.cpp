// The level checker: it passes the shipped chunk scenes, and it names the scene and the reason when a
// level is not a solvable puzzle (a target moved off its alignment, stages without routes, bad settings,
// missing assets, a start that is already solved).
#include "engine/assets/Json.h"
#include "tests/support/LevelsFixture.h"

#include "app/levels/PaletteCheck.h"
#include "engine/assets/AssetDatabase.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>

namespace LevelsTest {

using namespace TestSupport;
namespace {

namespace fs = std::filesystem;
using Engine::Json;

// Runs the level checker over the shipped assets and over deliberately damaged scenes, and
// compares exit codes, report lines and problem texts. Damage reaches the checker in two ways: a
// scene file is rewritten in a temporary copy of the assets and the command line is run over that
// folder, or a parsed document is edited in memory and handed to a world under another name. The
// copy is shared by the tests of a suite, so a test that rewrites a file has to put the original
// back before it can return. The palette test at the end uses neither way and needs no fixture.
Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return Json::parse(in);
}

// Replaces the whole file, so a shorter document leaves no tail of the old one. The stream is
// flushed and closed on return, which lets a checker run directly after the call read the full
// text.
void WriteJson(const fs::path& file, const Json& doc) {
    std::ofstream out(file, std::ios::trunc);
    out << doc.dump(1);
}

// Finds the first component of the type in document order and returns a reference into the
// document, so that an assignment to the result changes the document itself. A missing type
// throws, which stops the test at the wrong assumption instead of letting it check an unedited
// scene.
Json& ComponentOf(Json& doc, const std::string& type) {
    for (Json& o : doc["objects"])
        for (Json& c : o["components"])
            if (c["type"] == type)
                return c;
    throw std::logic_error("no " + type + " in the document");
}

// Matches the exact name, and the first object wins if two share it. The reference points into the
// object array and is dead once RemoveObjectAndChildren has replaced that array.
Json& ObjectNamed(Json& doc, const std::string& name) {
    for (Json& o : doc["objects"])
        if (o["name"] == name)
            return o;
    throw std::logic_error("no object " + name + " in the document");
}

struct CliResult {
    // The tests expect 0 when every scene passes, 1 when a check fails or finds no scenes, and 2
    // for a bad command line.
    int code = 0;
    std::string out, err;
};

// Calls the command line's entry function in this process with string streams for its two outputs,
// so no program is started and the text can be compared directly.
CliResult RunChecker(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    CliResult r;
    r.code = LevelCheck::RunCommandLine(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// A newline at the end of the text adds no empty last element, so back() is the summary line of a
// report.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class CheckerTest : public LevelsFixture {
protected:
    // One copy of the shipped assets for the whole suite; each test restores what it changes. The copy
    // keeps the scenes of the first list and the template: the faults are made in those, and every run of
    // the checker over the copy stays short.
    static void SetUpTestSuite() {
        // GoogleTest runs this once for each suite, the derived ones included, so each gets a new
        // folder and s_copy names the current one. The random suffix keeps test processes running
        // side by side out of each other's folders.
        s_copy = fs::temp_directory_path() / ("vantage-levels-" + std::to_string(std::random_device{}()));
        // The copy below gives an error on files that already exist, so a leftover folder of the
        // same name has to go first.
        fs::remove_all(s_copy);
        fs::copy(AssetsDir(), s_copy, fs::copy_options::recursive);
        for (const std::string& name : Chunks::FurtherLevels)
            fs::remove(SceneFile(name));
        // A name that stands in both lists does no harm, since removing a file that is already
        // gone is not an error.
        for (const std::string& name : Chunks::TopDifficultyChunks)
            fs::remove(SceneFile(name));
    }
    // The chunk scenes of the copy.
    static size_t CopiedScenes() { return Chunks::SimpleLevels.size() + 1; }
    // Removes everything below the folder, including what a test added there, such as the empty
    // assets folder.
    static void TearDownTestSuite() { fs::remove_all(s_copy); }
    // Valid only between the suite's set-up and tear-down, because the path starts from s_copy.
    // Only the scenes kept in the copy have a file behind it.
    static fs::path SceneFile(const std::string& name) {
        return s_copy / "scenes" / "levels" / (name + ".scene.json");
    }

    // The first problem the checker finds in the shipped scene `name` after `edit`.
    std::vector<std::string> ProblemsAfter(const std::string& name, const std::function<void(Json&)>& edit) {
        // The edit works on a freshly parsed document and the file is never written, so there is
        // nothing to restore and the faults of two tests cannot mix.
        Json doc = ReadJson(SceneFile(name));
        edit(doc);
        Engine::World& world = MakeWorld();
        world.Assets().AddSceneDocument("Edited", doc);
        // Hands back the full list in the checker's order; a caller that wants the first problem
        // takes front().
        return LevelCheck::CheckScene(world, "Edited").problems;
    }

    static inline fs::path s_copy;
};

TEST_F(CheckerTest, TheShippedAssetsPass) {
    const CliResult r = RunChecker({"check", "--assets", AssetsDir(), "--scenes-only"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = Lines(r.out);
    const std::vector<std::string> names = ChunkSceneNames();
    ASSERT_EQ(lines.size(), names.size() + 1) << r.out;
    // Every level scene and the template, each on its own line; the boot and game scenes are no chunks.
    for (const std::string& name : names) {
        // Searching backwards from position 0 is a test for a prefix, so a line that merely
        // mentions the scene further on does not count. The space after the name keeps a longer
        // name with the same beginning from matching.
        const bool listed = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.rfind(name + " ok: ", 0) == 0 && l.find(" cubes") != std::string::npos;
        });
        EXPECT_TRUE(listed) << name << "\n" << r.out;
    }
    EXPECT_EQ(lines.back(), std::to_string(names.size()) +
                                " chunk scenes checked: " + std::to_string(names.size()) + " ok, 0 failed");
}

TEST_F(CheckerTest, TheReportLineCountsStagesAndCubes) {
    Engine::World& world = MakeWorld();
    const LevelCheck::SceneReport j01 = LevelCheck::CheckScene(world, "J01");
    ASSERT_TRUE(j01.Ok()) << j01.Line();
    // The cube count is taken from the report itself, so the test pins the wording and the
    // singular "stage", not the size of the level.
    EXPECT_EQ(j01.Line(), "J01 ok: 1 stage, " + std::to_string(j01.cubes) + " cubes");
    // Filled in by hand to test the failure format alone: the line shows the first problem and
    // counts the rest, so two problems give "(and 1 more)".
    LevelCheck::SceneReport bad;
    bad.scene = "J05";
    bad.problems = {"stage 2: waypoint 4 is not on a cube", "another"};
    EXPECT_EQ(bad.Line(), "J05 FAIL: stage 2: waypoint 4 is not on a cube (and 1 more)");
}

// A target moved by 10 degrees on a copy of the assets: the run fails and names the scene and stage.
struct MovedTarget {
    // Has to be a scene the copy keeps, since its file is read and rewritten.
    const char* scene;
    int stage; // 0-based
    int axis;  // 0 = x, 1 = y
    // Degrees added to the stored angle; the sign also picks the ending of the test's name.
    float by;
    const char* reason; // part of the failure
};

class MovedTargetTest : public CheckerTest, public ::testing::WithParamInterface<MovedTarget> {};

TEST_P(MovedTargetTest, FailsNamingTheSceneAndTheReason) {
    const MovedTarget c = GetParam();
    const fs::path file = SceneFile(c.scene);
    const Json original = ReadJson(file);
    Json doc = original;
    // Points into doc and not into original, which stays unedited for the restore. For {"J01", 0,
    // 1, 10} it is the angle triple of the first stage, and the next statement adds 10 to its y.
    Json& target =
        ComponentOf(doc, "PlayerRotator")["fields"]["m_alignedEulers"][static_cast<size_t>(c.stage)];
    target[static_cast<size_t>(c.axis)] = target[static_cast<size_t>(c.axis)].get<float>() + c.by;
    WriteJson(file, doc);
    const CliResult r = RunChecker({"check", "--assets", s_copy.string()});
    // Put back before the first assertion, because a failing ASSERT returns from the test at once.
    // A scene left damaged would make the following cases count two failures instead of one.
    WriteJson(file, original);

    EXPECT_EQ(r.code, 1);
    // Stages are 0-based in the table and 1-based in the report: M_02 with stage 1 looks for "M_02
    // FAIL: stage 2: ".
    const std::string prefix = std::string(c.scene) + " FAIL: stage " + std::to_string(c.stage + 1) + ": ";
    const std::vector<std::string> lines = Lines(r.out);
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    // Has to be fatal, since the next check dereferences the iterator.
    ASSERT_NE(line, lines.end()) << r.out;
    EXPECT_NE(line->find(c.reason), std::string::npos) << *line;
    // The totals show that the damage stays within one scene: every other scene of the copy still
    // passes.
    EXPECT_EQ(lines.back(), std::to_string(CopiedScenes()) + " chunk scenes checked: " +
                                std::to_string(CopiedScenes() - 1) + " ok, 1 failed");
}

INSTANTIATE_TEST_SUITE_P(
    Levels, MovedTargetTest,
    ::testing::Values(MovedTarget{"J01", 0, 1, 10, "waypoint"}, MovedTarget{"J02", 0, 0, -10, "waypoint"},
                      MovedTarget{"M_04", 0, 0, 10, "waypoint"}, MovedTarget{"M_02", 1, 1, -10, "waypoint"},
                      MovedTarget{"B18", 2, 1, 10, "waypoint"}, MovedTarget{"B09", 1, 0, -10, "waypoint"},
                      // x of a left-right level is pinned: the moved target cannot even be reached.
                      MovedTarget{"J01", 0, 0, 10, "cannot be reached: x is not the pinned 0.0"}),
    [](const auto& info) {
        // GoogleTest needs a unique name for each case. The two J01 entries differ only in the
        // axis and become J01_stage1_y_plus and J01_stage1_x_plus.
        return std::string(info.param.scene) + "_stage" + std::to_string(info.param.stage + 1) +
               (info.param.axis ? "_y" : "_x") + (info.param.by > 0 ? "_plus" : "_minus");
    });

struct Fault {
    // Used as the test's name, so it must be unique and hold only letters, digits and underscores.
    const char* name;
    const char* scene;
    std::function<void(Json&)> edit;
    const char* problem; // part of the first problem
};

class FaultTest : public CheckerTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(FaultTest, IsReported) {
    const Fault& f = GetParam();
    const std::vector<std::string> problems = ProblemsAfter(f.scene, f.edit);
    ASSERT_FALSE(problems.empty());
    // Only the first problem is compared, as one fault may lead to more. A change in the order of
    // the checker's tests can therefore fail a case here.
    EXPECT_NE(problems.front().find(f.problem), std::string::npos) << problems.front();
}

Json& Rotator(Json& doc) {
    return ComponentOf(doc, "PlayerRotator")["fields"];
}

// Drops the named object and all its descendants in a single pass. With the chain 5, 6 under 5, 7
// under 6, removing 5 adds 6 and then 7 to the set. This relies on the document listing parents
// ahead of their children. Component fields elsewhere that name a removed object are not touched.
void RemoveObjectAndChildren(Json& doc, const std::string& name) {
    std::set<int> gone{ObjectNamed(doc, name)["id"].get<int>()};
    Json kept = Json::array();
    for (const Json& o : doc["objects"]) {
        if (gone.count(o["id"].get<int>()) || gone.count(o["parent"].get<int>()))
            gone.insert(o["id"].get<int>());
        else
            kept.push_back(o);
    }
    doc["objects"] = kept;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, FaultTest,
    ::testing::Values(
        Fault{"MoreStagesThanRoutes", "M_02",
              [](Json& d) {
                  // Cleared by hand because the removal below changes only the object list, not
                  // the fields of other components.
                  Rotator(d)["m_finishedParticleSystem"] = nullptr;
                  RemoveObjectAndChildren(d, "Route2");
              },
              "2 stages but 1 route"},
        Fault{"NoStages", "J01", [](Json& d) { Rotator(d)["m_alignedEulers"] = Json::array(); },
              "has no stages"},
        Fault{"RouteWithoutWaypoints", "J01",
              [](Json& d) {
                  Rotator(d)["m_finishedParticleSystem"] = nullptr;
                  // Takes away the six waypoints but not the route, so the checker meets a route
                  // that is empty and not one that is missing.
                  for (int i = 1; i <= 6; ++i)
                      RemoveObjectAndChildren(d, "P1_" + std::to_string(i));
              },
              "route 1 has no waypoints"},
        Fault{"NoSnapSpeed", "J01", [](Json& d) { Rotator(d)["m_minSpeedBeforeSnap"] = 0; },
              "m_minSpeedBeforeSnap must be above 0"},
        Fault{"NoWindow", "J01", [](Json& d) { Rotator(d)["m_acceptableRange"] = 0; },
              "m_acceptableRange must be above 0"},
        Fault{"TargetOutsideTheClamps", "M_02", [](Json& d) { Rotator(d)["m_cameraYClamp"] = 60; },
              "stage 2: target (0.0, 90.0, 0.0) cannot be reached: y is outside +-60.0"},
        Fault{"StartOutsideTheClamps", "M_04", [](Json& d) { Rotator(d)["m_cameraYClamp"] = 20; },
              "the start (35.0, -60.0, 0.0) is outside the clamps: y is outside +-20.0"},
        Fault{"TargetOffThePinnedY", "J02", [](Json& d) { Rotator(d)["m_cameraYClamp"] = 90; },
              "stage 1: target (0.0, 0.0, 0.0) cannot be reached: y is not the pinned 90.0"},
        Fault{"SolvedAtTheStart", "J01",
              [](Json& d) {
                  Rotator(d)["m_startAngle"] = Json::array({0, 3, 0});
              },
              "stage 1 is already aligned at the start orientation"},
        Fault{"WaypointOffItsCube", "J01",
              [](Json& d) {
                  Json& p = ObjectNamed(d, "P1_3")["position"];
                  p[1] = p[1].get<float>() + 1;
              },
              "stage 1: waypoint"},
        Fault{"MissingMaterial", "J01",
              [](Json& d) { ComponentOf(d, "Cube")["fields"]["m_colourMats"][1] = "materials/NoSuchCube"; },
              "does not load"},
        Fault{"PerspectiveCamera", "J01",
              [](Json& d) { ComponentOf(d, "Camera")["fields"]["m_orthographic"] = false; },
              "the chunk camera is not orthographic"},
        Fault{"NoBody", "J01", [](Json& d) { Rotator(d)["m_rotatingParentRB"] = nullptr; },
              "m_rotatingParentRB is not set"},
        Fault{"NoCamera", "J01", [](Json& d) { RemoveObjectAndChildren(d, "Camera"); },
              "has no ChunkCamera"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckerTest, ALaterStageWholeAtThePreviousTargetIsNoPuzzle) {
    // Stage 2 of M_02 made a copy of stage 1 (same target, same walkway): nothing to turn between them.
    const std::vector<std::string> problems = ProblemsAfter("M_02", [](Json& d) {
        // Copies the angles of the first stage over those of the second. Together with the loop
        // below, this leaves the two stages with the same target and the same waypoints.
        Rotator(d)["m_alignedEulers"][1] = Rotator(d)["m_alignedEulers"][0];
        for (int i = 1; i <= 6; ++i) {
            const std::string n = std::to_string(i);
            // Both references stay valid through the loop body, as it assigns to existing elements
            // and neither adds nor removes objects.
            Json& to = ObjectNamed(d, "P2_" + n);
            const Json& from = ObjectNamed(d, "P1_" + n);
            to["position"] = from["position"];
            // Takes the first component by position and not by type, so both waypoints must list
            // the same kind of component first.
            to["components"][0]["fields"] = from["components"][0]["fields"];
        }
    });
    // Exactly one problem is expected: the copied stage is sound in every other respect, so the
    // failure comes from the repetition alone.
    ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
    EXPECT_EQ(problems.front(), "stage 2's walkway is already whole at stage 1's target");
}

TEST_F(CheckerTest, BadCommandLinesExitWithTwoAndTheUsage) {
    // In order: no arguments, an unknown command, an option without its value, a stray argument,
    // and an option whose value is empty.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"verify"}, {"check", "--assets"}, {"check", "extra"}, {"check", "--assets", ""}}) {
        const CliResult r = RunChecker(args);
        EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
        EXPECT_NE(r.err.find("usage: vantage-levels check [--assets DIR] [--figures] [--scenes-only] | snap "
                             "[--assets DIR]"),
                  std::string::npos)
            << r.err;
        // The usage goes to the error stream alone, and no part of a report is printed before the
        // arguments are refused.
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(CheckerTest, AFolderWithoutChunkScenesFails) {
    const CliResult missing = RunChecker({"check", "--assets", (s_copy / "no-such-folder").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.out.find("no assets folder"), std::string::npos) << missing.out;

    // Unlike the missing folder above, this one exists and has a scenes folder with nothing in it,
    // which takes the checker as far as its summary.
    const fs::path empty = s_copy / "empty";
    fs::create_directories(empty / "scenes");
    const CliResult none = RunChecker({"check", "--assets", empty.string()});
    // No scene failed, yet the run must not count as a pass, or a wrong folder would go unnoticed.
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.out.find("0 chunk scenes checked: 0 ok, 0 failed; no chunk scene in"), std::string::npos)
        << none.out;
}

} // namespace
} // namespace LevelsTest

// The colour checks: the shipped palettes and cube colours pass; the palette and stage colours the
// game had before fail them (orange on the red-brown backdrop of level 5 about 2 : 1, orange and green
// merged by red-green colour blindness) and say why.
TEST(PaletteCheckTest, TheShippedColoursPassAndABadPaletteFails) {
    // Comparing with an empty list, instead of asking whether the result is empty, makes a failure
    // print the problems themselves.
    EXPECT_EQ(LevelCheck::ColourProblems(std::string(VANTAGE_SOURCE_DIR) + "/assets"),
              std::vector<std::string>{});

    const Engine::Rgba orange{0.9569f, 0.6353f, 0.3804f}, green{0.4235f, 0.7686f, 0.549f};
    // The names given here and to the cubes reappear in the problem texts, which is what the
    // searches below rely on.
    const std::vector<PaletteCheck::NamedColour> backdrops{{"red-brown", {0.5373f, 0.2549f, 0.2f}}};
    const std::vector<PaletteCheck::NamedColour> cubes{{"orange", orange}, {"green", green}};
    const std::vector<std::string> problems = PaletteCheck::Problems(backdrops, cubes);
    // Looks for a fragment in any of the problems, so neither their order nor the measured figures
    // in them are pinned.
    auto has = [&](const std::string& part) {
        return std::any_of(problems.begin(), problems.end(),
                           [&](const std::string& p) { return p.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has("red-brown: orange against the backdrop")) << testing::PrintToString(problems);
    EXPECT_TRUE(has("orange and green differ by")) << testing::PrintToString(problems);
    EXPECT_TRUE(has("under protanopia")) << testing::PrintToString(problems);
    // Told apart with normal vision, merged by red-green colour blindness (protanopia here).
    EXPECT_GT(PaletteCheck::DeltaE2000(orange, green), 2 * PaletteCheck::MIN_DELTA_E);
    // The same pair that is more than twice the minimum apart for normal vision falls below it
    // here, so the simulation is what makes the pair fail.
    EXPECT_LT(PaletteCheck::DeltaE2000(PaletteCheck::Simulate(orange, PaletteCheck::Vision::Protanopia),
                                       PaletteCheck::Simulate(green, PaletteCheck::Vision::Protanopia)),
              PaletteCheck::MIN_DELTA_E);
    // The contrast ratio's ends: black on white is 21 : 1, a colour on itself 1 : 1.
    EXPECT_NEAR(PaletteCheck::Contrast({0, 0, 0}, {1, 1, 1}), 21.0f, 1e-3f);
    // Equal luminances cancel out whatever the colour is, so the tolerance can be much tighter
    // than for the ratio of 21.
    EXPECT_NEAR(PaletteCheck::Contrast(orange, orange), 1.0f, 1e-6f);
}
