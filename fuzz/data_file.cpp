// Scene and template files from arbitrary bytes: the bytes are written to a file, which is read, checked
// for shape and built the way the asset index does it, into a world that holds the game around them:
// every component type of the game registered, its boot scene loaded (managers, palettes, the screen
// stack, the level generator) over the bundled assets folder, and a preference store in memory. So the
// level files (the seeds) are built through their real components, and references in the input reach
// real files. A malformed file may only ever be refused with Engine::DataError (a component whose
// creation hook throws included); any other exception, a crash, a leak or undefined behaviour is a
// finding. One from the frames after (a hook that checks its data when it starts) is not: the game ends
// its run with that error, its progress saved, and a fresh game takes this one's place.
#include "engine/assets/DataError.h"
#include "engine/assets/Json.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"
#include "game/SystemTypes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {
std::filesystem::path s_file;
// Left standing at exit, as the game leaves its own: the game's static events go first.
Engine::PrefsStore* s_store = nullptr;
Engine::World* s_world = nullptr;
} // namespace

namespace {
// The world of a game that has booted.
void StartGame() {
    s_world = new Engine::World(Engine::WorldOptions{.assetsRoot = VANTAGE_SOURCE_DIR "/assets"});
    s_world->LoadSceneNow("Boot");
    s_world->Step(1.0 / 60);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Log::SetConsoleEnabled(false);
    // The input file, and the files components keep (the debug log of the bootstrap), in a folder of
    // this run.
    const auto data = std::filesystem::temp_directory_path() / ("vantage_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    Engine::Application::SetPersistentDataPath(data);
    s_file = data / "fuzz.scene.json";
    Vantage::RegisterSystemTypes();
    s_store = Engine::PrefsStore::InMemory().release();
    Engine::Prefs::Install(s_store);
    StartGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(s_file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Engine::Json doc;
    try {
        doc = Engine::AssetDatabase::ReadJsonFile(s_file, "fuzz.scene.json");
        Engine::AssetDatabase::ValidateDocument(doc, "fuzz.scene.json");
    } catch (const Engine::DataError&) {
        return 0;
    }
    Engine::World& world = *s_world;
    Engine::Scene& scene = world.CreateScene("fuzz");
    Engine::Template tmpl("fuzz.scene.json", std::move(doc));
    try {
        Engine::SceneBuilder::Build(world, scene, tmpl, nullptr, nullptr);
    } catch (const Engine::DataError&) {
    }
    // The input's objects go again (in the destruction phase of the next frame), with what their
    // hooks made; the game around them stays.
    world.UnloadSceneAsync(scene);
    try {
        world.Step(0);
        world.Step(0);
    } catch (const std::exception&) {
        // A component that refuses its data in a later hook (a cube's start, say) ends the game's run
        // with that error, its progress saved: a fresh game takes this one's place.
        delete s_world;
        s_world = nullptr;
        StartGame();
    }
    return 0;
}
