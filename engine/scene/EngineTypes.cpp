#include "engine/EngineTypes.h"

#include "engine/assets/Fields.h"

namespace Engine {

void RegisterEngineTypes() {
    // Engine components (cameras, renderers, canvases ...) register here as they are added.
}

} // namespace Engine
