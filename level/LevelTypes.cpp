/*
 * Enters the level code's asset and component types in the global type registry, each under a text
 * name.
 */
#include "level/LevelTypes.h"

#include "engine/assets/Fields.h"
#include "level/Chunk.h"
#include "level/ChunkCamera.h"
#include "level/ScenarioDifficulty.h"
#include "level/ScenarioManager.h"

namespace Vantage {

void RegisterLevelTypes() {
    auto& registry = Engine::TypeRegistry::Global();
    // The names are plain strings, so renaming a C++ class does not change them.
    registry.RegisterAsset<ScenarioDifficulty>("ScenarioDifficulty");
    registry.RegisterComponent<GVGameplay::ScenarioManager>("GVGameplay.ScenarioManager");
    registry.RegisterComponent<GVGameplay::Chunk>("GVGameplay.Chunk");
    registry.RegisterComponent<ChunkCamera>("ChunkCamera");
}

} // namespace Vantage
