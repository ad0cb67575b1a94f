// Damaged or hostile data files: each is refused as a whole with an error that names the file, the
// object and the field; nothing of it is left in the world, and nothing crashes.
#include "tests/support/GameRun.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/DataError.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/scene/World.h"
#include "game/SystemTypes.h"

#include <sys/wait.h>

using namespace TestSupport;

namespace {

struct HostileFile {
    const char* what;
    const char* text;   // the file scenes/Bad.scene.json
    const char* object; // the object the error names ("" for the file as a whole)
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

class HostileDataFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Vantage::RegisterSystemTypes();
        m_root = MakeTempDir("assets");
        m_outside = MakeTempDir("outside");
        WriteBytes(m_root / "materials/Red.asset.json",
                   R"({"type": "Material", "fields": {"m_color": "#E0533D"}})");
        WriteBytes(m_root / "materials/Broken.asset.json", R"({"type": "Material", "fields": )");
        WriteBytes(m_root / "materials/WrongField.asset.json",
                   R"({"type": "Material", "fields": {"m_color": 7}})");
        WriteBytes(m_outside / "Secret.asset.json", R"({"type": "Material"})");
        WriteBytes(m_outside / "Outside.scene.json", R"({"objects": [{"id": 1, "name": "BadOutside"}]})");
        fs::create_symlink(m_outside / "Secret.asset.json", m_root / "materials/Linked.asset.json");
        fs::create_directories(m_root / "scenes");
        fs::create_symlink(m_outside / "Outside.scene.json", m_root / "scenes/Linked.scene.json");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_root, ec);
        fs::remove_all(m_outside, ec);
    }
    static size_t BadObjects(const Engine::World& world) {
        size_t n = 0;
        for (auto* o : world.AllObjects())
            n += o->Name().rfind("Bad", 0) == 0 ? 1 : 0;
        return n;
    }

    fs::path m_root, m_outside;
};

} // namespace

TEST_F(HostileDataFiles, AreRefusedNamingFileObjectAndField) {
    for (const HostileFile& c : HOSTILE_SCENES) {
        SCOPED_TRACE(c.what);
        WriteBytes(m_root / "scenes/Bad.scene.json", c.text);
        Engine::World world({.assetsRoot = m_root.string()});

        // Read and built directly: the error carries the three names.
        try {
            auto doc = world.Assets().LoadScene("Bad");
            Engine::SceneBuilder::Build(world, world.ActiveScene(), *doc, nullptr, nullptr);
            ADD_FAILURE() << "accepted";
        } catch (const Engine::DataError& e) {
            EXPECT_EQ(e.File(), "scenes/Bad.scene.json") << e.what();
            EXPECT_EQ(e.ObjectName(), c.object) << e.what();
            EXPECT_NE(e.Field().find(c.field), std::string::npos) << e.what();
        }
        EXPECT_EQ(BadObjects(world), 0u);

        // Loaded the way the game loads a scene: refused with a logged error, never thrown.
        Engine::LogCapture capture;
        if (world.LoadScene("Bad", Engine::LoadSceneMode::Additive))
            world.Step(1.0 / 60);
        world.Step(1.0 / 60);
        EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "scenes/Bad.scene.json"));
        EXPECT_TRUE(capture.Contains(Engine::LogType::Error, std::string("object '") + c.object + "'") ||
                    c.object[0] == '\0');
        EXPECT_TRUE(capture.Contains(Engine::LogType::Error, c.field));
        EXPECT_EQ(BadObjects(world), 0u);
        EXPECT_EQ(world.FindScene("Bad"), nullptr);
    }
}

TEST_F(HostileDataFiles, NamesReachingOutsideTheAssetsFolderAreNotFound) {
    WriteBytes(m_root / "scenes/Good.scene.json", R"({"objects": [{"id": 1, "name": "Good"}]})");
    WriteBytes(m_root / "resources/Prefabs/Good.prefab.json", R"({"objects": [{"id": 1, "name": "Good"}]})");
    Engine::World world({.assetsRoot = m_root.string()});
    Engine::LogCapture capture;
    const std::string outsideScene = (m_outside / "Outside").string();
    for (const std::string& name : {std::string("../scenes/Good"), std::string("scenes/Good"), outsideScene,
                                    std::string("Linked"), std::string("/etc/passwd"), std::string("")}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(world.CanLoadScene(name));
        EXPECT_FALSE(world.LoadScene(name, Engine::LoadSceneMode::Additive));
        EXPECT_THROW(world.Assets().LoadScene(name), Engine::DataError);
        EXPECT_EQ(world.Assets().LoadTemplate(name), nullptr);
        EXPECT_THROW(world.Assets().LoadAsset(name), Engine::DataError);
    }
    for (const std::string& path :
         {std::string("../resources/Prefabs/Good"), std::string("Prefabs/../Prefabs/Good"),
          std::string("resources/Prefabs/Good")})
        EXPECT_EQ(world.Assets().LoadTemplate(path), nullptr) << path;
    EXPECT_THROW(world.Assets().LoadAsset("materials/Linked"), Engine::DataError);
    EXPECT_THROW(world.Assets().LoadAsset("../materials/Red"), Engine::DataError);
    world.Step(1.0 / 60);
    EXPECT_EQ(BadObjects(world), 0u);
    // The index itself still works.
    EXPECT_TRUE(world.LoadScene("Good", Engine::LoadSceneMode::Additive));
    EXPECT_NE(world.Assets().LoadTemplate("Prefabs/Good"), nullptr);
}

TEST_F(HostileDataFiles, GameWithADamagedBootSceneExitsWithAnErrorNotACrash) {
    const TempDir dataDir("data");
    const fs::path& data = dataDir.Path();
    WriteBytes(
        m_root / "scenes/Boot.scene.json",
        R"({"objects": [{"id": 1, "name": "BadBoot", "parent": 1, "components": [{"type": "Camera"}]}]})");
    GameRun run = PlayGame(data, m_root);
    EXPECT_FALSE(run.started);
    EXPECT_NE(run.failure.find("Boot"), std::string::npos) << run.failure;
    EXPECT_TRUE(run.ErrorMentions({"scenes/Boot.scene.json", "BadBoot", "parent"})) << run.Errors();
    // The debug log file says it too, though the start-up that opens it never ran.
    const std::string logFile = ReadBytes(data / "waffle_log.txt");
    EXPECT_NE(logFile.find(":: ERROR :: DEFAULT :: "), std::string::npos) << logFile;
    EXPECT_NE(logFile.find("BadBoot"), std::string::npos) << logFile;

    // The executable reports it and exits with 1 (no signal, no sanitizer report).
    const std::string cmd = std::string(VANTAGE_BINARY_DIR) + "/app/vantage --headless --frames 3 --quiet " +
                            "--data-dir " + data.string() + " --assets " + m_root.string() + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
}
