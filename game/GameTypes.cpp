/*
 * Registers the game's own components under fixed text names and gives GameFlow a function for
 * reaching the GameManager.
 */
#include "game/GameTypes.h"

#include "engine/assets/Fields.h"
#include "game/GameManager.h"
#include "game/GameMusic.h"
#include "game/GameProgressManager.h"
#include "game/GameSaveData.h"

namespace Vantage {

void RegisterGameTypes() {
    auto& registry = Engine::TypeRegistry::Global();
    registry.RegisterComponent<GameManager>("GameManager");
    registry.RegisterComponent<GameMusic>("GameMusic");
    registry.RegisterComponent<GameSaveData>("GameSaveData");
    registry.RegisterComponent<GVGameplay::GameProgressManager>("GVGameplay.GameProgressManager");
    // The lambda asks for the instance at each lookup, so no GameManager pointer is captured at
    // registration.
    GameFlow::SetLookup([]() -> GameFlow* { return GameManager::Instance(); });
}

} // namespace Vantage
