// Loading a scene's assets ahead, a piece at a time: what it names and what that names in turn reach
// the database's caches, and what cannot be loaded is left for the scene's own load to report.
#include "engine/assets/AssetPreload.h"
#include "engine/assets/Json.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioTypes.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace Engine;
namespace fs = std::filesystem;

TEST(AssetPreload, LoadsWhatADocumentNamesAndLeavesFailuresToTheirLoad) {
    RegisterAudioTypes();
    const TestSupport::TempDir root("preload");
    fs::create_directories(root.Path() / "sounds");
    const auto wav = EncodeWav(PcmData{1, 8000, {0.5f, -0.5f, 0.25f}});
    for (const char* name : {"named", "nested"})
        TestSupport::WriteBytes(root.Path() / "sounds" / (std::string(name) + ".wav"),
                                std::string(wav.begin(), wav.end()));
    for (const char* name : {"Named", "Nested"})
        TestSupport::WriteBytes(root.Path() / "sounds" / (std::string(name) + ".asset.json"),
                                std::string(R"({"type": "AudioClip", "fields": {"m_file": "sounds/)") +
                                    (name[1] == 'a' ? "named" : "nested") + R"(.wav"}})");
    TestSupport::WriteBytes(root.Path() / "sounds" / "Broken.asset.json", R"({"type": "AudioClip", )");
    AssetDatabase db(root.Path());
    // A template named by the scene names a sound of its own.
    db.AddTemplateDocument("Prefabs/Thing", Json::parse(R"({"objects": [{"id": 1, "name": "Thing",
        "components": [{"type": "AudioSource", "fields": {"m_clip": "sounds/Nested"}}]}]})"));
    const Json scene = Json::parse(R"({"objects": [{"id": 1, "name": "A", "components": [
        {"type": "AudioSource", "fields": {"m_clip": "sounds/Named"}},
        {"type": "Spawner", "fields": {"m_what": ["Prefabs/Thing", "sounds/Broken", "sounds/None", "Named"]}}]}]})");

    AssetPreload preload(db, scene);
    int steps = 0;
    while (preload.Step())
        ASSERT_LT(++steps, 20);
    EXPECT_TRUE(preload.Done());
    EXPECT_GT(steps, 3) << "a piece at a time, not all in one";

    // Loaded ahead: their files are not read again.
    fs::remove(root.Path() / "sounds" / "named.wav");
    fs::remove(root.Path() / "sounds" / "nested.wav");
    EXPECT_EQ(db.Load<AudioClip>("sounds/Named")->Frames(), 3u);
    EXPECT_EQ(db.Load<AudioClip>("sounds/Nested")->Frames(), 3u);
    // The broken one is still refused by its own load, naming its file.
    try {
        db.LoadAsset("sounds/Broken");
        ADD_FAILURE() << "a broken asset loaded";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("Broken.asset.json"), std::string::npos) << e.what();
    }
}
