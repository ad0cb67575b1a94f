// The six services the bootstrap makes for the core half of the facade, handed over and held as one:
// the save store, the use statistics and the platform adapters. Any of them may be missing (a test
// facade over a store alone); the facade answers defaults or fails naming the missing one.
#pragma once

#include "engine/scene/Object.h"

#include <memory>

namespace GVCore {

namespace SaveData {
class SaveDataManager;
}
namespace Stats {
class UseStatsManager;
}
namespace Platform {
class DeviceSettingsManager;
class LocalPushNotification;
class CoreUI;
class NetworkSettingsManager;
} // namespace Platform

// Every member starts empty, so that a facade is made from the ones it needs ({.saveData = store}).
struct CoreServices {
    std::shared_ptr<SaveData::SaveDataManager> saveData{};
    std::shared_ptr<Stats::UseStatsManager> useStats{};
    // A component of the boot scene's object "DeviceSettingsManager": none once that is destroyed.
    Engine::Ref<Platform::DeviceSettingsManager> deviceSettings{};
    std::shared_ptr<Platform::LocalPushNotification> localPushNotification{};
    std::shared_ptr<Platform::CoreUI> coreUI{};
    std::shared_ptr<Platform::NetworkSettingsManager> networkSettings{};
};

} // namespace GVCore
