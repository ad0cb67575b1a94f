// Scene and template files from arbitrary bytes: the bytes are written to a file, which is read, checked
// for shape and built into a fresh world the way the asset index does it. A malformed file may only ever be
// refused with Engine::DataError; any other exception, a crash, a leak or undefined behaviour is a finding.
//
// The world indexes the bundled assets folder, so that asset and template references in the input can
// reach real files. The engine's component types can be named. The game's own components expect the
// rest of the game around them (managers, palettes, the screen stack) and may refuse to start without
// it by throwing; VANTAGE_FUZZ_ALL_TYPES=1 registers them too, to look for exactly that.
#include "engine/EngineTypes.h"
#include "engine/assets/DataError.h"
#include "engine/assets/Json.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/scene/World.h"
#include "game/SystemTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
std::filesystem::path s_file;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Log::SetConsoleEnabled(false);
    // The input file, and the files components keep (the debug log of the bootstrap), in a folder of
    // this run.
    const auto data = std::filesystem::temp_directory_path() / ("vantage_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    Engine::Application::SetPersistentDataPath(data);
    s_file = data / "fuzz.scene.json";
    if (const char* all = std::getenv("VANTAGE_FUZZ_ALL_TYPES"); all && std::string(all) == "1")
        Vantage::RegisterSystemTypes();
    else
        Engine::RegisterEngineTypes();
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
    Engine::World world({.assetsRoot = VANTAGE_SOURCE_DIR "/assets"});
    Engine::Template tmpl("fuzz.scene.json", std::move(doc));
    try {
        Engine::SceneBuilder::Build(world, world.ActiveScene(), tmpl, nullptr, nullptr);
    } catch (const Engine::DataError&) {
    }
    return 0;
}
