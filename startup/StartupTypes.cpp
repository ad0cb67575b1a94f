/*
 * Registers the bootstrap component with the engine's global type registry as "GVCore.Bootstrap".
 */
#include "startup/StartupTypes.h"

#include "engine/assets/Fields.h"
#include "startup/Bootstrap.h"

namespace Vantage {

void RegisterStartupTypes() {
    Engine::TypeRegistry::Global().RegisterComponent<GVCore::Bootstrap>("GVCore.Bootstrap");
}

} // namespace Vantage
