/*
 * Gives the process one umbrella object and forwards calls on its core half to the services handed
 * over at start-up. Instance() makes the umbrella empty; InitialiseCoreUmbrella() then fills the
 * core half, and until that happens Core() is null and WhyNoCore() supplies the reason. CoreAccess
 * keeps its own copy of the service handles and tests the one it needs on each forwarded call. A
 * missing service has different effects: storage, device settings and pop-ups fall back to a
 * default or do nothing, while notifications and the connection check throw.
 */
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

// Defaulted here and not in the header because the unique_ptr to CoreAccess needs the complete
// type to delete it, which core/CoreAccess.h supplies.
Umbrella::Umbrella() = default;
// Members go in reverse order of declaration, so the core half is destroyed before the umbrella
// lets go of the audio half.
Umbrella::~Umbrella() = default;

Umbrella* Umbrella::Instance() {
    if (!s_instance) {
        // Runs for each new umbrella, including one made after a reset, since s_instance is null
        // again by then.
        Engine::StaticResets::Register(&Umbrella::ResetForTests);
        s_instance = new Umbrella();
    }
    return s_instance;
}

// Pointers obtained earlier from Instance() or Core() dangle after this. Deleting null does
// nothing, so it may run before the first Instance() or twice in a row; clearing the pointer is
// what makes the next Instance() build a new umbrella.
void Umbrella::ResetForTests() {
    delete s_instance;
    s_instance = nullptr;
}

// Does not look at whether the core half exists, so the answer makes sense only while Core() is
// null.
std::string Umbrella::WhyNoCore() const {
    return m_startupFailure.empty() ? "the bootstrap has not started the core" : m_startupFailure;
}

void Umbrella::InitialiseCoreUmbrella(const CoreServices& services) {
    // The first call wins and the services of a later one are ignored. Replacing the half would
    // delete a CoreAccess that callers may still point to.
    if (m_coreAccess)
        return;
    // The struct is copied, so the facade shares ownership of the shared_ptr services and the
    // caller's struct may go away.
    m_coreAccess = std::make_unique<CoreAccess>(services);
}

// ---- CoreAccess ----

Umbrella::CoreAccess::CoreAccess(CoreServices services) : m_services(std::move(services)) {}

// The members of m_services are released in reverse order of declaration: the network settings
// first, the handle to the save store last.
Umbrella::CoreAccess::~CoreAccess() = default;

// Without a store, a default of 5 comes back as 5. The other reads follow the same pattern; the
// store takes the sub-key before the default, so the two swap places in the forwarded call.
int Umbrella::CoreAccess::GetInt(std::string_view bucketKey, int defaultValue,
                                 std::string_view subKey) const {
    return m_services.saveData ? m_services.saveData->GetInt(bucketKey, subKey, defaultValue) : defaultValue;
}

void Umbrella::CoreAccess::SetInt(std::string_view bucketKey, int value, std::string_view subKey) {
    if (m_services.saveData)
        m_services.saveData->SetInt(bucketKey, subKey, value);
}

float Umbrella::CoreAccess::GetFloat(std::string_view bucketKey, float defaultValue,
                                     std::string_view subKey) const {
    return m_services.saveData ? m_services.saveData->GetFloat(bucketKey, subKey, defaultValue)
                               : defaultValue;
}

void Umbrella::CoreAccess::SetFloat(std::string_view bucketKey, float value, std::string_view subKey) {
    if (m_services.saveData)
        m_services.saveData->SetFloat(bucketKey, subKey, value);
}

bool Umbrella::CoreAccess::GetBool(std::string_view bucketKey, bool defaultValue,
                                   std::string_view subKey) const {
    return m_services.saveData ? m_services.saveData->GetBool(bucketKey, subKey, defaultValue) : defaultValue;
}

void Umbrella::CoreAccess::SetBool(std::string_view bucketKey, bool value, std::string_view subKey) {
    if (m_services.saveData)
        m_services.saveData->SetBool(bucketKey, subKey, value);
}

int64_t Umbrella::CoreAccess::GetLong(std::string_view bucketKey, int64_t defaultValue,
                                      std::string_view subKey) const {
    return m_services.saveData ? m_services.saveData->GetLong(bucketKey, subKey, defaultValue) : defaultValue;
}

void Umbrella::CoreAccess::SetLong(std::string_view bucketKey, int64_t value, std::string_view subKey) {
    if (m_services.saveData)
        m_services.saveData->SetLong(bucketKey, subKey, value);
}

std::string Umbrella::CoreAccess::GetString(std::string_view bucketKey, std::string defaultValue,
                                            std::string_view subKey) const {
    // Only one branch of the conditional runs, so the move cannot empty the default that the other
    // branch returns.
    return m_services.saveData ? m_services.saveData->GetString(bucketKey, subKey, std::move(defaultValue))
                               : defaultValue;
}

void Umbrella::CoreAccess::SetString(std::string_view bucketKey, std::string value, std::string_view subKey) {
    if (m_services.saveData)
        m_services.saveData->SetString(bucketKey, subKey, std::move(value));
}

void Umbrella::CoreAccess::DeleteKey(std::string_view bucketKey, std::string_view subKey) {
    if (m_services.saveData)
        m_services.saveData->DeleteKey(bucketKey, subKey);
}

void Umbrella::CoreAccess::SaveBucketData() {
    if (m_services.saveData)
        m_services.saveData->Save();
}

std::string Umbrella::CoreAccess::DeviceGetLanguageCode() const {
    // Resolved on each call because the component can be destroyed with its scene object; a raw
    // pointer kept from an earlier call could dangle.
    Platform::DeviceSettingsManager* device = m_services.deviceSettings.Get();
    return device ? device->GetLanguageCode() : std::string();
}

std::string Umbrella::CoreAccess::DeviceGetRegion() const {
    Platform::DeviceSettingsManager* device = m_services.deviceSettings.Get();
    return device ? device->GetRegion() : std::string();
}

void Umbrella::CoreAccess::CreateLocalPushNotification(int64_t inMilisecons, const std::string& title,
                                                       const std::string& messageBody,
                                                       const std::string& cancelKey) {
    // Throws instead of returning quietly, so the caller learns that no notification was
    // requested.
    if (!m_services.localPushNotification)
        throw std::logic_error(
            "CoreAccess::CreateLocalPushNotification: the facade has no local-notification adapter");
    m_services.localPushNotification->CreateLocalPushNotification(inMilisecons, title, messageBody,
                                                                  cancelKey);
}

void Umbrella::CoreAccess::ShowPopUpInfo(std::function<void()> closedCallback,
                                         const std::string& overrideBodyText) {
    // Without core pop-ups closedCallback is discarded and never runs, so the caller must not
    // count on it to continue.
    if (m_services.coreUI)
        m_services.coreUI->ShowPopUpInfo(std::move(closedCallback), overrideBodyText);
}

Engine::GameObject* Umbrella::CoreAccess::GetCanvas() const {
    return m_services.coreUI ? m_services.coreUI->GetCanvas() : nullptr;
}

bool Umbrella::CoreAccess::CheckForConnectionToPlay() {
    // Tested first so that a facade made without network settings fails with a named cause and not
    // through a null pointer.
    if (!m_services.networkSettings)
        throw std::logic_error("CoreAccess::CheckForConnectionToPlay: the facade has no network settings");
    m_services.networkSettings->CheckForConnectionToPlay();
    return true;
}

} // namespace GVCore
