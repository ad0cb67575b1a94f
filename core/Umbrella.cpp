#include "core/Umbrella.h"

#include "core/CoreAccess.h"
#include "core/platform/CoreUI.h"
#include "core/platform/DeviceSettingsManager.h"
#include "core/platform/LocalPushNotification.h"
#include "core/platform/NetworkSettingsManager.h"
#include "core/stats/UseStatsManager.h"
#include "engine/platform/StaticResets.h"

#include <stdexcept>

namespace GVCore {

Umbrella* Umbrella::s_instance = nullptr;

Umbrella::Umbrella() = default;
Umbrella::~Umbrella() = default;

Umbrella* Umbrella::Instance() {
    if (!s_instance) {
        Engine::StaticResets::Register(&Umbrella::ResetForTests);
        s_instance = new Umbrella();
    }
    return s_instance;
}

void Umbrella::ResetForTests() {
    delete s_instance;
    s_instance = nullptr;
}

std::string Umbrella::WhyNoCore() const {
    return m_startupFailure.empty() ? "the bootstrap has not started the core" : m_startupFailure;
}

void Umbrella::InitialiseCoreUmbrella(
    std::shared_ptr<SaveData::SaveDataManager> saveDataManager,
    std::shared_ptr<Stats::UseStatsManager> useStatsManager,
    Platform::DeviceSettingsManager* deviceSettingsManager,
    std::shared_ptr<Platform::LocalPushNotification> localPushNotification,
    std::shared_ptr<Platform::CoreUI> coreUI,
    std::shared_ptr<Platform::NetworkSettingsManager> networkSettingsManager) {
    if (m_coreAccess)
        return;
    m_coreAccess = std::make_unique<CoreAccess>(std::move(saveDataManager), std::move(useStatsManager),
                                                deviceSettingsManager, std::move(localPushNotification),
                                                std::move(coreUI), std::move(networkSettingsManager));
}

// ---- CoreAccess ----

Umbrella::CoreAccess::CoreAccess(std::shared_ptr<SaveData::SaveDataManager> saveDataManager,
                                 std::shared_ptr<Stats::UseStatsManager> useStatsManager,
                                 Platform::DeviceSettingsManager* deviceSettingsManager,
                                 std::shared_ptr<Platform::LocalPushNotification> localPushNotification,
                                 std::shared_ptr<Platform::CoreUI> coreUI,
                                 std::shared_ptr<Platform::NetworkSettingsManager> networkSettingsManager)
    : m_saveDataManager(std::move(saveDataManager)), m_useStatsManager(std::move(useStatsManager)),
      m_deviceSettingsManager(deviceSettingsManager),
      m_localPushNotification(std::move(localPushNotification)), m_coreUI(std::move(coreUI)),
      m_networkSettingsManager(std::move(networkSettingsManager)) {}

Umbrella::CoreAccess::~CoreAccess() = default;

int Umbrella::CoreAccess::GetInt(std::string_view bucketKey, int defaultValue,
                                 std::string_view subKey) const {
    return m_saveDataManager ? m_saveDataManager->GetInt(bucketKey, subKey, defaultValue) : defaultValue;
}

void Umbrella::CoreAccess::SetInt(std::string_view bucketKey, int value, std::string_view subKey) {
    if (m_saveDataManager)
        m_saveDataManager->SetInt(bucketKey, subKey, value);
}

float Umbrella::CoreAccess::GetFloat(std::string_view bucketKey, float defaultValue,
                                     std::string_view subKey) const {
    return m_saveDataManager ? m_saveDataManager->GetFloat(bucketKey, subKey, defaultValue) : defaultValue;
}

void Umbrella::CoreAccess::SetFloat(std::string_view bucketKey, float value, std::string_view subKey) {
    if (m_saveDataManager)
        m_saveDataManager->SetFloat(bucketKey, subKey, value);
}

bool Umbrella::CoreAccess::GetBool(std::string_view bucketKey, bool defaultValue,
                                   std::string_view subKey) const {
    return m_saveDataManager ? m_saveDataManager->GetBool(bucketKey, subKey, defaultValue) : defaultValue;
}

void Umbrella::CoreAccess::SetBool(std::string_view bucketKey, bool value, std::string_view subKey) {
    if (m_saveDataManager)
        m_saveDataManager->SetBool(bucketKey, subKey, value);
}

int64_t Umbrella::CoreAccess::GetLong(std::string_view bucketKey, int64_t defaultValue,
                                      std::string_view subKey) const {
    return m_saveDataManager ? m_saveDataManager->GetLong(bucketKey, subKey, defaultValue) : defaultValue;
}

void Umbrella::CoreAccess::SetLong(std::string_view bucketKey, int64_t value, std::string_view subKey) {
    if (m_saveDataManager)
        m_saveDataManager->SetLong(bucketKey, subKey, value);
}

std::string Umbrella::CoreAccess::GetString(std::string_view bucketKey, std::string defaultValue,
                                            std::string_view subKey) const {
    return m_saveDataManager ? m_saveDataManager->GetString(bucketKey, subKey, std::move(defaultValue))
                             : defaultValue;
}

void Umbrella::CoreAccess::SetString(std::string_view bucketKey, std::string value, std::string_view subKey) {
    if (m_saveDataManager)
        m_saveDataManager->SetString(bucketKey, subKey, std::move(value));
}

void Umbrella::CoreAccess::DeleteKey(std::string_view bucketKey, std::string_view subKey) {
    if (m_saveDataManager)
        m_saveDataManager->DeleteKey(bucketKey, subKey);
}

void Umbrella::CoreAccess::SaveBucketData() {
    if (m_saveDataManager)
        m_saveDataManager->Save();
}

std::string Umbrella::CoreAccess::DeviceGetLanguageCode() const {
    Platform::DeviceSettingsManager* device = m_deviceSettingsManager.Get();
    return device ? device->GetLanguageCode() : std::string();
}

std::string Umbrella::CoreAccess::DeviceGetRegion() const {
    Platform::DeviceSettingsManager* device = m_deviceSettingsManager.Get();
    return device ? device->GetRegion() : std::string();
}

void Umbrella::CoreAccess::CreateLocalPushNotification(int64_t inMilisecons, const std::string& title,
                                                       const std::string& messageBody,
                                                       const std::string& cancelKey) {
    if (!m_localPushNotification)
        throw std::logic_error(
            "CoreAccess::CreateLocalPushNotification: the facade has no local-notification adapter");
    m_localPushNotification->CreateLocalPushNotification(inMilisecons, title, messageBody, cancelKey);
}

void Umbrella::CoreAccess::ShowPopUpInfo(std::function<void()> closedCallback,
                                         const std::string& overrideBodyText) {
    if (m_coreUI)
        m_coreUI->ShowPopUpInfo(std::move(closedCallback), overrideBodyText);
}

Engine::GameObject* Umbrella::CoreAccess::GetCanvas() const {
    return m_coreUI ? m_coreUI->GetCanvas() : nullptr;
}

bool Umbrella::CoreAccess::CheckForConnectionToPlay() {
    if (!m_networkSettingsManager)
        throw std::logic_error("CoreAccess::CheckForConnectionToPlay: the facade has no network settings");
    m_networkSettingsManager->CheckForConnectionToPlay();
    return true;
}

} // namespace GVCore
