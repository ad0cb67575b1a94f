// Scene and template files from arbitrary bytes: the text is parsed, its shape checked and its objects
// built into a fresh world. A malformed file may only ever be refused with Engine::DataError; any other
// exception, a crash, a leak or undefined behaviour is a finding.
//
// The world indexes the bundled assets folder, so that asset and template references in the input can
// reach real files. Every registered component type of the game can be named.
#include "engine/assets/DataError.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/scene/World.h"
#include "game/SystemTypes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Log::SetConsoleEnabled(false);
    // Components that keep files (the debug log of the bootstrap) keep them in a folder of this run.
    const auto data = std::filesystem::temp_directory_path() / ("vantage_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    Engine::Application::SetPersistentDataPath(data);
    Vantage::RegisterSystemTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::Json doc;
    try {
        doc = Engine::Json::parse(data, data + size);
    } catch (const nlohmann::json::parse_error&) {
        return 0; // not JSON: the asset index refuses it before any of the code below runs
    }
    try {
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
