// Registers the component and asset types of this folder with the type registry.
#include "engine/assets/Fields.h"
#include "game/GameManager.h"
#include "game/GameProgressManager.h"
#include "game/SystemTypes.h"

namespace Vantage {

void RegisterGameTypes() {
    auto& registry = Engine::TypeRegistry::Global();
    registry.RegisterComponent<GameManager>("GameManager");
    registry.RegisterComponent<GVGameplay::GameProgressManager>("GVGameplay.GameProgressManager");
}

} // namespace Vantage
