#include "game/SystemTypes.h"

#include "engine/EngineTypes.h"

namespace Vantage {

void RegisterSystemTypes() {
    Engine::RegisterEngineTypes();
}

} // namespace Vantage
