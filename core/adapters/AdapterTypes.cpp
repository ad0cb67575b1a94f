/*
 * Registers the two adapter components and the settings asset with the global type registry, each
 * under its C++ name with dots in place of the scope separators.
 */
#include "core/adapters/AdapterTypes.h"

#include "core/adapters/Analytics.h"
#include "core/adapters/AnalyticsSettings.h"
#include "core/adapters/GorvanCanvas.h"
#include "engine/assets/Fields.h"

namespace Vantage {

void RegisterAdapterTypes() {
    auto& registry = Engine::TypeRegistry::Global();
    registry.RegisterComponent<GVGameplay::Analytics>("GVGameplay.Analytics");
    registry.RegisterComponent<GVCore::UI::GorvanCanvas>("GVCore.UI.GorvanCanvas");
    registry.RegisterAsset<GVCore::Adapters::AnalyticsSettings>("GVCore.Adapters.AnalyticsSettings");
}

} // namespace Vantage
