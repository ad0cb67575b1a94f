// Damaged or hostile data files: each is refused as a whole with an error that names the file, the
// object and the field; nothing of it is left in the world, and nothing crashes.
#include "engine/assets/Json.h"
#include "tests/support/GameRun.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/DataError.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/platform/QuitSignals.h"
#include "engine/scene/World.h"
#include "game/SystemTypes.h"

#include <sys/wait.h>

using namespace TestSupport;

namespace {

// Scene texts are written into a temporary assets folder and pushed through the engine's loaders,
// which have to refuse them without leaving objects behind. The rows of the table feed
// ExpectRefused, which tries each text twice on one world: read and built directly, where a
// DataError is thrown, and loaded through the world, where the error is logged. Leftovers are
// found by their names, so test objects that must not survive start with "Bad". The later tests
// use the same folder for extreme nesting, long parent chains, names that point outside the folder
// and a whole game with a damaged boot scene. The last test needs no folder of assets, only one
// big file and a quit signal.
struct HostileFile {
    const char* what;
    const char* text;   // the file scenes/Bad.scene.json
    // Compared for equality with the error's object name. An object without a usable name goes by
    // its place in the list, as in "objects[0]".
    const char* object; // the object the error names ("" for the file as a whole)
    // Looked for inside the error's field, so "Camera.m_zoom" also fits a longer path that
    // contains it.
    const char* field;  // a part of the field the error names
};

// Every object of these files is named "Bad..." so that a leftover is easy to find.
const std::vector<HostileFile> HOSTILE_SCENES = {
    {"not JSON", R"({"objects": [ {"id": 1, "name": "BadA"} )", "", ""},
    {"number too large for a double",
     R"({"objects": [{"id": 1, "name": "BadA", "position": [1e999, 0, 0]}]})", "", ""},
    {"not an object list", R"({"things": []})", "", "objects"},
    {"an object that is not an object", R"({"objects": [3]})", "objects[0]", ""},
    {"missing id", R"({"objects": [{"name": "BadA"}]})", "BadA", "id"},
    {"id of the wrong type", R"({"objects": [{"id": "one", "name": "BadA"}]})", "BadA", "id"},
    {"id used twice", R"({"objects": [{"id": 1, "name": "BadA"}, {"id": 1, "name": "BadB"}]})", "BadB", "id"},
    {"name of the wrong type", R"({"objects": [{"id": 1, "name": 5}]})", "objects[0]", "name"},
    {"active of the wrong type", R"({"objects": [{"id": 1, "name": "BadA", "active": "yes"}]})", "BadA",
     "active"},
    {"unknown member", R"({"objects": [{"id": 1, "name": "BadA", "colour": 3}]})", "BadA", "colour"},
    {"position of the wrong type", R"({"objects": [{"id": 1, "name": "BadA", "position": "here"}]})", "BadA",
     "position"},
    {"position too short", R"({"objects": [{"id": 1, "name": "BadA", "position": [1, 2]}]})", "BadA",
     "position"},
    {"rotation of the wrong type", R"({"objects": [{"id": 1, "name": "BadA", "rotation": {"x": 1}}]})",
     "BadA", "rotation"},
    {"component without a type",
     R"({"objects": [{"id": 1, "name": "BadA", "components": [{"fields": {}}]}]})", "BadA", "components[0]"},
    {"components not a list", R"({"objects": [{"id": 1, "name": "BadA", "components": {"type": "Camera"}}]})",
     "BadA", "components"},
    {"unknown component type",
     R"({"objects": [{"id": 1, "name": "BadA", "components": [{"type": "NoSuchThing"}]}]})", "BadA",
     "components[0]"},
    {"an asset type named as a component",
     R"({"objects": [{"id": 1, "name": "BadA", "components": [{"type": "Material"}]}]})", "BadA",
     "components[0]"},
    {"unknown field",
     R"({"objects": [{"id": 1, "name": "BadA", "components": [{"type": "Camera", "fields": {"m_zoom": 2}}]}]})",
     "BadA", "Camera.m_zoom"},
    {"field of the wrong type",
     R"({"objects": [{"id": 1, "name": "BadA", "components": [{"type": "Camera", "fields": {"m_orthographicSize": "big"}}]}]})",
     "BadA", "Camera.m_orthographicSize"},
    {"enabled of the wrong type",
     R"({"objects": [{"id": 1, "name": "BadA", "components": [{"type": "Camera", "enabled": 1}]}]})", "BadA",
     "enabled"},
    {"reference to a missing object",
     R"({"objects": [{"id": 1, "name": "BadA", "components": [{"type": "Canvas", "fields": {"m_worldCamera": 99}}]}]})",
     "BadA", "Canvas.m_worldCamera"},
    {"reference to an object without that component",
     R"({"objects": [{"id": 1, "name": "BadA", "components": [{"type": "Canvas", "fields": {"m_worldCamera": 2}}]},
                     {"id": 2, "name": "BadB"}]})",
     "BadA", "Canvas.m_worldCamera"},
    {"parent that does not exist", R"({"objects": [{"id": 1, "name": "BadA", "parent": 7}]})", "BadA",
     "parent"},
    {"parent of itself", R"({"objects": [{"id": 1, "name": "BadA", "parent": 1}]})", "BadA", "parent"},
    {"parents in a cycle",
     R"({"objects": [{"id": 1, "name": "BadA", "parent": 3}, {"id": 2, "name": "BadB", "parent": 1},
                     {"id": 3, "name": "BadC", "parent": 2}, {"id": 4, "name": "BadD"}]})",
     "BadA", "parent"},
    {"asset path reaching outside the assets folder",
     R"({"objects": [{"id": 1, "name": "BadA", "components": [{"type": "MeshRenderer", "fields": {"m_materials": ["../outside/Secret"]}}]}]})",
     "BadA", "MeshRenderer.m_materials"},
    {"absolute asset path",
     R"({"objects": [{"id": 1, "name": "BadA", "components": [{"type": "MeshRenderer", "fields": {"m_materials": ["/etc/passwd"]}}]}]})",
     "BadA", "MeshRenderer.m_materials"},
    {"asset path to a link leading outside",
     R"({"objects": [{"id": 1, "name": "BadA", "components": [{"type": "MeshRenderer", "fields": {"m_materials": ["materials/Linked"]}}]}]})",
     "BadA", "MeshRenderer.m_materials"},
    {"asset of another type",
     R"({"objects": [{"id": 1, "name": "BadA", "components": [{"type": "Animator", "fields": {"m_controller": "materials/Red"}}]}]})",
     "BadA", "Animator.m_controller"},
    {"asset file that is damaged",
     R"({"objects": [{"id": 1, "name": "BadA", "components": [{"type": "MeshRenderer", "fields": {"m_materials": ["materials/Broken"]}}]}]})",
     "BadA", "MeshRenderer.m_materials"},
    {"asset file with a field of the wrong type",
     R"({"objects": [{"id": 1, "name": "BadA", "components": [{"type": "MeshRenderer", "fields": {"m_materials": ["materials/WrongField"]}}]}]})",
     "BadA", "MeshRenderer.m_materials"},
    {"a bad object after good ones",
     R"({"objects": [{"id": 1, "name": "BadGood", "components": [{"type": "Camera"}]},
                     {"id": 2, "name": "BadChild", "parent": 1, "components": [{"type": "Camera", "fields": {"m_depth": [1]}}]}]})",
     "BadChild", "Camera.m_depth"},
};

// Each test gets two fresh folders: m_root is the assets root, and m_outside stands beside it with
// well-formed files that no name or link may reach.
class HostileDataFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Vantage::RegisterSystemTypes();
        m_root = MakeTempDir("assets");
        m_outside = MakeTempDir("outside");
        // A sound material. The row that gives it to an Animator is therefore refused for the
        // asset's type and not because the file is absent.
        WriteBytes(m_root / "materials/Red.asset.json",
                   R"({"type": "Material", "fields": {"m_color": "#E0533D"}})");
        // The text stops after "fields":, so it fails as JSON. The damaged boot scene further down
        // refers to this file as well.
        WriteBytes(m_root / "materials/Broken.asset.json", R"({"type": "Material", "fields": )");
        // This one parses, and fails only because m_color is a number where Red has a string.
        WriteBytes(m_root / "materials/WrongField.asset.json",
                   R"({"type": "Material", "fields": {"m_color": 7}})");
        // The content is valid, so a refusal has to come from where the file lies and not from
        // what it says.
        WriteBytes(m_outside / "Secret.asset.json", R"({"type": "Material"})");
        WriteBytes(m_outside / "Outside.scene.json", R"({"objects": [{"id": 1, "name": "BadOutside"}]})");
        fs::create_symlink(m_outside / "Secret.asset.json", m_root / "materials/Linked.asset.json");
        // Creating a link does not create its parent folder, and nothing has been written under
        // scenes yet.
        fs::create_directories(m_root / "scenes");
        fs::create_symlink(m_outside / "Outside.scene.json", m_root / "scenes/Linked.scene.json");
    }
    void TearDown() override {
        // With an error code, a failed clean-up does not throw out of the fixture. remove_all
        // deletes the links themselves and does not follow them, so the order of the two folders
        // does not matter.
        std::error_code ec;
        fs::remove_all(m_root, ec);
        fs::remove_all(m_outside, ec);
    }
    // Writes the text as scenes/Bad.scene.json and expects it refused, read directly (a DataError naming
    // the three) and loaded as the game loads scenes (a logged error, never thrown), with nothing of it
    // left in the world. Returns the error's text.
    std::string ExpectRefused(const std::string& text, const std::string& object, const std::string& field) {
        WriteBytes(m_root / "scenes/Bad.scene.json", text);
        // A new world for each call, so the counts of leftovers below start from zero and one case
        // cannot affect the next.
        Engine::World world({.assetsRoot = m_root.string()});
        std::string error;
        try {
            auto doc = world.Assets().LoadScene("Bad");
            // Some texts are refused while the document is read and others only while it is built.
            // Both calls stand in one try block because either stage may throw, as long as it
            // throws a DataError.
            Engine::SceneBuilder::Build(world, world.ActiveScene(), *doc, nullptr, nullptr);
            ADD_FAILURE() << "accepted";
        } catch (const Engine::DataError& e) {
            error = e.what();
            // The error names the scene even when the fault lies in an asset it refers to: for
            // materials/Broken the file is still scenes/Bad.scene.json and the object is the one
            // holding the reference.
            EXPECT_EQ(e.File(), "scenes/Bad.scene.json") << e.what();
            EXPECT_EQ(e.ObjectName(), object) << e.what();
            EXPECT_NE(e.Field().find(field), std::string::npos) << e.what();
        }
        // Matters most for the row with a bad object after good ones: BadGood is sound by itself,
        // yet it must be gone too once BadChild is refused.
        EXPECT_EQ(BadObjects(world), 0u);

        Engine::LogCapture capture;
        // The load may be refused at once (false) or accepted here and refused when a step carries
        // it out. Both are allowed, so the result is not checked, and the step after this one runs
        // in either case.
        if (world.LoadScene("Bad", Engine::LoadSceneMode::Additive))
            world.Step(1.0 / 60);
        world.Step(1.0 / 60);
        EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "scenes/Bad.scene.json"));
        // A row that names no object skips this check, as its error is about the file as a whole.
        EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "object '" + object + "'") || object.empty());
        EXPECT_TRUE(capture.Contains(Engine::LogType::Error, field));
        EXPECT_EQ(BadObjects(world), 0u);
        EXPECT_EQ(world.FindScene("Bad"), nullptr);
        return error;
    }
    static size_t BadObjects(const Engine::World& world) {
        size_t n = 0;
        // rfind from position 0 can match only at the start, so this is a prefix test: "BadGood"
        // counts and "Good" does not.
        for (auto* o : world.AllObjects())
            n += o->Name().rfind("Bad", 0) == 0 ? 1 : 0;
        return n;
    }

    fs::path m_root, m_outside;
};

} // namespace

// The checks in ExpectRefused do not end the test, so one run reports every row that fails, each
// under its own trace.
TEST_F(HostileDataFiles, AreRefusedNamingFileObjectAndField) {
    for (const HostileFile& c : HOSTILE_SCENES) {
        SCOPED_TRACE(c.what);
        ExpectRefused(c.text, c.object, c.field);
    }
}

TEST_F(HostileDataFiles, DeeplyNestedOrHugeValuesAreRefusedNamingTheField) {
    // Far deeper than any stack: the reader stops building at a fixed depth, and the error message
    // quotes no more than a few dozen characters of whatever it found.
    const size_t deep = 200000;
    // Built in loops, so making the text needs no deep stack: nested(3, "[", "]") gives "[[[]]]".
    auto nested = [](size_t n, const std::string& open, const std::string& close) {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s += open;
        for (size_t i = 0; i < n; ++i)
            s += close;
        return s;
    };
    const std::string lists = nested(deep, "[", "]");
    // Each opening {"a": is 5 characters, so deep * 5 is the place just behind the last one, and
    // replacing 0 characters there inserts the 1. With a depth of 2 this gives {"a":{"a":1}}.
    // Without the 1 the innermost member would have no value, and the text would be refused as bad
    // JSON instead of for its depth.
    const std::string objects = nested(deep, "{\"a\":", "}").replace(deep * 5, 0, "1");
    std::string wide = "1";
    // Gives 100001 numbers. The row that uses them wraps them in 40 lists, so that value is wide
    // but not deep and is refused for its type.
    for (int i = 0; i < 100000; ++i)
        wide += ",1";
    WriteBytes(m_root / "materials/Deep.asset.json",
               R"({"type": "Material", "fields": {"m_color": )" + lists + "}}");
    struct Case {
        const char* what;
        std::string text;
        const char* object;
        const char* field;
    };
    const std::vector<Case> cases = {
        {"lists in a component field",
         R"({"objects": [{"id": 1, "name": "BadA", "components": [{"type": "Camera", "fields": {"m_depth": )" +
             lists + "}}]}]}",
         "BadA", "Camera.m_depth"},
        {"objects in a position",
         R"({"objects": [{"position": )" + objects + R"(, "id": 1, "name": "BadA"}]})", "BadA", "position"},
        {"lists beside the object list", R"({"objects": [{"id": 1, "name": "BadA"}], "more": )" + lists + "}",
         "", "more"},
        {"lists in an asset field",
         R"({"objects": [{"id": 1, "name": "BadA", "components": [{"type": "MeshRenderer", "fields": {"m_materials": ["materials/Deep"]}}]}]})",
         "BadA", "MeshRenderer.m_materials"},
        {"a huge string in a number field",
         R"({"objects": [{"id": 1, "name": "BadA", "components": [{"type": "Camera", "fields": {"m_depth": ")" +
             std::string(1 << 20, 'x') + R"("}}]}]})",
         "BadA", "Camera.m_depth"},
        {"a wide list nested well within the bound",
         R"({"objects": [{"id": 1, "name": "BadA", "components": [{"type": "Camera", "fields": {"m_depth": )" +
             std::string(40, '[') + wide + std::string(40, ']') + "}}]}]}",
         "BadA", "Camera.m_depth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = ExpectRefused(c.text, c.object, c.field);
        // The bound catches a message that quotes the value it found: the string case alone holds
        // 1048576 characters. The text shown on failure is cut to 400 characters for the same
        // reason.
        EXPECT_LT(error.size(), 400u) << error.substr(0, 400);
    }
}

// Objects whose parents form long chains: each object is walked up once, so tens of thousands are
// checked at once; a chain deeper than any scene needs is refused, as is a cycle at its far end, and the
// deepest chain allowed loads.
TEST_F(HostileDataFiles, LongParentChainsAreCheckedInOneWalk) {
    // The rows below expect "Bad1001", which fits a limit of 1000, as object n of a chain stands n
    // deep. A change of the limit means changing those names too.
    const long long deepest = Engine::AssetDatabase::MAX_HIERARCHY_DEPTH;
    // Object n has parent n - 1, and a parent of 0 means none. With a cycle the first object hangs
    // from the last: chain(3, true) gives 1 under 3, 2 under 1 and 3 under 2.
    auto chain = [](long long n, bool cycle) {
        std::string text = R"({"objects": [)";
        for (long long id = 1; id <= n; ++id) {
            const long long parent = id == 1 ? (cycle ? n : 0) : id - 1;
            text += (id > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(id) +
                    R"(, "name": "Bad)" + std::to_string(id) + R"(", "parent": )" + std::to_string(parent) +
                    "}";
        }
        return text + "]}";
    };
    struct Case {
        const char* what;
        long long objects;
        bool cycle;
        const char* object;
        const char* message;
    };
    // The cycle of 50000 is also longer than the depth limit, so its row asks only for "parent" in
    // the message, while the short cycle, well within the limit, has to be called a cycle.
    const Case cases[] = {
        {"one long chain", 50000, false, "Bad1001", "deep"},
        {"one long cycle", 50000, true, "Bad1", "parent"},
        {"a chain one deeper than allowed", deepest + 1, false, "Bad1001", "deep"},
        {"a short cycle", 3, true, "Bad1", "cycle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // The check runs on the parsed document alone, with no file or world, so the 50000
            // objects are never built.
            Engine::AssetDatabase::ValidateDocument(Engine::Json::parse(chain(c.objects, c.cycle)), "chain");
            ADD_FAILURE() << "accepted";
        } catch (const Engine::DataError& e) {
            EXPECT_EQ(e.ObjectName(), c.object) << e.what();
            EXPECT_EQ(e.Field(), "parent");
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Many short chains beside one another cost no more than their objects.
    std::string wide = R"({"objects": [)";
    // Objects 1, 101, 201 and so on have no parent, and each other object hangs from the one
    // before it. That makes 500 chains of 100, all within the depth limit. The objects share one
    // name, which is allowed, since only ids must differ.
    for (long long id = 1; id <= 50000; ++id)
        wide += (id > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(id) +
                R"(, "name": "Bad", "parent": )" + std::to_string(id % 100 == 1 ? 0 : id - 1) + "}";
    EXPECT_NO_THROW(Engine::AssetDatabase::ValidateDocument(Engine::Json::parse(wide + "]}"), "wide"));

    WriteBytes(m_root / "scenes/Chain.scene.json", chain(deepest, false));
    Engine::World world({.assetsRoot = m_root.string()});
    world.LoadSceneNow("Chain");
    world.Step(1.0 / 60);
    // Here the count works the other way round: the scene is sound, so each of its objects must be
    // present.
    EXPECT_EQ(BadObjects(world), static_cast<size_t>(deepest));
}

TEST_F(HostileDataFiles, NamesReachingOutsideTheAssetsFolderAreNotFound) {
    // Good exists both as a scene and as a prefab, so the roundabout names below lead to real
    // files if they are simply joined to a folder. Their refusal therefore shows that the form of
    // the name is checked.
    WriteBytes(m_root / "scenes/Good.scene.json", R"({"objects": [{"id": 1, "name": "Good"}]})");
    WriteBytes(m_root / "resources/Prefabs/Good.prefab.json", R"({"objects": [{"id": 1, "name": "Good"}]})");
    Engine::World world({.assetsRoot = m_root.string()});
    Engine::LogCapture capture;
    const std::string outsideScene = (m_outside / "Outside").string();
    // "Linked" looks like an ordinary scene name, but its file is a link to Outside.scene.json in
    // the other folder.
    for (const std::string& name : {std::string("../scenes/Good"), std::string("scenes/Good"), outsideScene,
                                    std::string("Linked"), std::string("/etc/passwd"), std::string("")}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(world.CanLoadScene(name));
        EXPECT_FALSE(world.LoadScene(name, Engine::LoadSceneMode::Additive));
        // The loaders report a bad name differently: LoadScene and LoadAsset throw, while
        // LoadTemplate returns null, which its callers have to check.
        EXPECT_THROW(world.Assets().LoadScene(name), Engine::DataError);
        EXPECT_EQ(world.Assets().LoadTemplate(name), nullptr);
        EXPECT_THROW(world.Assets().LoadAsset(name), Engine::DataError);
    }
    // The second path comes out as the valid "Prefabs/Good" once its ".." is resolved, and it is
    // still not found. The third repeats the resources folder, which template names leave out.
    for (const std::string& path :
         {std::string("../resources/Prefabs/Good"), std::string("Prefabs/../Prefabs/Good"),
          std::string("resources/Prefabs/Good")})
        EXPECT_EQ(world.Assets().LoadTemplate(path), nullptr) << path;
    EXPECT_THROW(world.Assets().LoadAsset("materials/Linked"), Engine::DataError);
    EXPECT_THROW(world.Assets().LoadAsset("../materials/Red"), Engine::DataError);
    // A load that had been queued in spite of the refusals would run in this step and bring in
    // BadOutside.
    world.Step(1.0 / 60);
    EXPECT_EQ(BadObjects(world), 0u);
    // The index itself still works.
    EXPECT_TRUE(world.LoadScene("Good", Engine::LoadSceneMode::Additive));
    EXPECT_NE(world.Assets().LoadTemplate("Prefabs/Good"), nullptr);
}

TEST_F(HostileDataFiles, GameWithADamagedBootSceneExitsWithAnErrorNotACrash) {
    struct Case {
        const char* what;
        const char* boot;
        const char* object;
        const char* field; // a part of what the error names besides file and object
    };
    const Case cases[] = {
        {"refused when read",
         R"({"objects": [{"id": 1, "name": "BadBoot", "parent": 1, "components": [{"type": "Camera"}]}]})",
         "BadBoot", "parent"},
        // Read well but not built: the world would be left empty.
        {"refused when built",
         R"({"objects": [{"id": 1, "name": "BadBoot", "components": [{"type": "MeshRenderer", "fields": {"m_materials": ["materials/Broken"]}}]}]})",
         "BadBoot", "materials/Broken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new data folder for each case, so the log read below cannot hold lines from the case
        // before.
        const TempDir dataDir("data");
        const fs::path& data = dataDir.Path();
        WriteBytes(m_root / "scenes/Boot.scene.json", c.boot);
        GameRun run = PlayGame(data, m_root);
        EXPECT_FALSE(run.started);
        EXPECT_NE(run.failure.find("Boot"), std::string::npos) << run.failure;
        EXPECT_TRUE(run.ErrorMentions({"scenes/Boot.scene.json", c.object, c.field})) << run.Errors();
        // The debug log file says it too, though the start-up that opens it never ran.
        const std::string logFile = ReadBytes(data / "waffle_log.txt");
        EXPECT_NE(logFile.find(":: ERROR :: DEFAULT :: "), std::string::npos) << logFile;
        EXPECT_NE(logFile.find("BadBoot"), std::string::npos) << logFile;

        // The executable reports it and exits with 1 (no signal, no sanitizer report).
        const std::string cmd = std::string(VANTAGE_BINARY_DIR) +
                                "/app/vantage --headless --frames 3 --quiet " + "--data-dir " +
                                data.string() + " --assets " + m_root.string() + " 2>/dev/null";
        // system returns a wait status that has to be decoded. A shell may report a child killed
        // by a signal as an ordinary exit with 128 plus the signal number, so the comparison with
        // exactly 1 is needed to tell a reported error from a crash.
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 1);
    }
}

// A big data file (here 8 MB of objects) is read in one pass, and a quit signal that comes while it is
// read ends the reading within a megabyte of text, as a data error naming the file.
TEST(BigDataFiles, AQuitSignalCutsTheReadingShort) {
    const TempDir dir("big");
    const fs::path file = dir.Path() / "Big.scene.json";
    std::string text = "{\"objects\": [";
    for (int id = 1; id <= 100000; ++id)
        text += (id > 1 ? ",{\"id\": " : "{\"id\": ") + std::to_string(id) +
                ", \"name\": \"Object\", \"components\": []}";
    text += "]}";
    WriteBytes(file, text);
    // The same file is first read in full, which shows that the failure below comes from the
    // signal and not from the text.
    EXPECT_EQ(Engine::AssetDatabase::ReadJsonFile(file, "Big")["objects"].size(), 100000u);

    // Must come before raise: by default SIGTERM ends the process, and the whole test program with
    // it. raise returns only after the handler has run, so the signal is already recorded when the
    // second reading starts.
    Engine::QuitSignals::Install();
    raise(SIGTERM); // the first signal is only recorded
    try {
        Engine::AssetDatabase::ReadJsonFile(file, "Big");
        ADD_FAILURE() << "read to its end";
    } catch (const Engine::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("Big"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("the game is quitting"), std::string::npos) << e.what();
    }
    // The signal state belongs to the process and would otherwise reach the tests that follow.
    // ADD_FAILURE does not leave the test, so this line is also reached when the file was read to
    // its end.
    Engine::QuitSignals::ResetForTests();
}
