#include "game/SystemTypes.h"

#include "engine/EngineTypes.h"
#include "engine/audio/AudioTypes.h"

namespace Vantage {

void RegisterSystemTypes() {
    Engine::RegisterEngineTypes();
    Engine::RegisterAudioTypes();
    RegisterGameTypes();
    RegisterLevelTypes();
    RegisterPuzzleTypes();
    RegisterUiTypes();
    RegisterCoreTypes();
    RegisterAudioTypes();
    RegisterGameplayTypes();
    RegisterWidgetTypes();
    RegisterAdapterTypes();
}

} // namespace Vantage
