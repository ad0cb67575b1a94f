/*
 * Registers the core library's component classes with the engine's global type registry, each
 * under a fixed name.
 */
#include "core/CoreTypes.h"

#include "core/debugging/AssertDialog.h"
#include "core/interface/CoreUIInterface.h"
#include "core/platform/AppDelegateLoudspeaker.h"
#include "core/platform/DeviceSettingsManager.h"
#include "engine/assets/Fields.h"

namespace Vantage {

void RegisterCoreTypes() {
    auto& registry = Engine::TypeRegistry::Global();
    // The names are literals, not derived from the C++ types, so renaming or moving a class leaves
    // its registered name unchanged.
    registry.RegisterComponent<GVCore::Interface::CoreUIInterface>("GVCore.Interface.CoreUIInterface");
    registry.RegisterComponent<GVCore::Platform::AppDelegateLoudspeaker>(
        "GVCore.Platform.AppDelegateLoudspeaker");
    registry.RegisterComponent<GVCore::Platform::DeviceSettingsManager>(
        "GVCore.Platform.DeviceSettingsManager");
    registry.RegisterComponent<GVCore::Debugging::AssertDialog>("GVCore.Debugging.AssertDialog");
}

} // namespace Vantage
