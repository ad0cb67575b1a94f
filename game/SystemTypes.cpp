/*
 * Keeps one table of registration functions and offers it in two ways, as a span to step through
 * or as a single call that runs it all, so both give the same order.
 */
#include "game/SystemTypes.h"

#include "audio/AudioTypes.h"
#include "core/CoreTypes.h"
#include "core/adapters/AdapterTypes.h"
#include "engine/EngineTypes.h"
#include "engine/audio/AudioTypes.h"
#include "game/GameTypes.h"
#include "gameplay/GameplayTypes.h"
#include "level/LevelTypes.h"
#include "puzzle/PuzzleTypes.h"
#include "startup/StartupTypes.h"
#include "ui/UiTypes.h"
#include "ui/widgets/WidgetTypes.h"

namespace Vantage {

namespace {

// Engine::RegisterAudioTypes and the unqualified RegisterAudioTypes are different functions, and
// both are needed.
constexpr void (*PARTS[])() = {
    Engine::RegisterEnginePhysicsTypes,
    Engine::RegisterEngineUiTypes,
    Engine::RegisterEngineRenderTypes,
    Engine::RegisterAudioTypes,
    RegisterGameTypes,
    RegisterLevelTypes,
    RegisterPuzzleTypes,
    RegisterUiTypes,
    RegisterCoreTypes,
    RegisterAudioTypes,
    RegisterGameplayTypes,
    RegisterWidgetTypes,
    RegisterAdapterTypes,
    RegisterStartupTypes,
};

} // namespace

// The span points into a table with static storage, so it stays valid for the whole run.
std::span<void (*const)()> SystemTypeParts() {
    return PARTS;
}

void RegisterSystemTypes() {
    for (void (*part)() : PARTS)
        part();
}

} // namespace Vantage
