// Registers the component and asset types of this folder with the type registry.
#include "engine/assets/Fields.h"
#include "game/SystemTypes.h"

namespace Vantage {

void RegisterGameTypes() {
    [[maybe_unused]] auto& registry = Engine::TypeRegistry::Global();
}

} // namespace Vantage
