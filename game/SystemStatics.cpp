/*
 * Runs the reset of one piece of process-wide state after another: the application first, then the
 * singletons and helpers, and the two event sets last. It keeps no state of its own.
 */
#include "game/SystemStatics.h"

#include "base/GameplayEvents.h"
#include "base/RoutineHelper.h"
#include "core/Umbrella.h"
#include "core/debugging/Debugger.h"
#include "core/events/CoreEvents.h"
#include "engine/platform/Application.h"
#include "game/GameManager.h"
#include "game/GameProgressManager.h"
#include "level/ScenarioManager.h"
#include "puzzle/SimplePaletteManager.h"
#include "startup/Bootstrap.h"
#include "ui/Localization.h"
#include "ui/ScreenManager.h"

namespace Vantage {

void ResetSystemStaticsForTests() {
    // A new singleton or static in the game or its libraries needs its own line here, or its value
    // carries over into the next game run in the process.
    Engine::Application::Reset();
    GameManager::ResetForTests();
    GVGameplay::ScenarioManager::ResetForTests();
    GVGameplay::GameProgressManager::ResetForTests();
    GVGameplay::SimplePaletteManager::ResetForTests();
    UI::ScreenManager::ResetForTests();
    UI::Localization::Reset();
    GVCore::Utils::RoutineHelper::ResetForTests();
    GVCore::Umbrella::ResetForTests();
    GVCore::Bootstrap::ResetForTests();
    GVCore::Debugging::Debugger::ResetForTests();
    GVCore::Events::CoreEvents::ResetAllForTests();
    GameplayEvents::ResetAllForTests();
}

} // namespace Vantage
