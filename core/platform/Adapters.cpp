// The platform adapters that the bootstrap starts.
#include "core/events/CoreEvents.h"
#include "core/platform/AppDelegateLoudspeaker.h"
#include "core/platform/CoreUI.h"
#include "core/platform/DeviceSettingsManager.h"
#include "core/platform/LocalPushNotification.h"
#include "core/platform/NetworkSettingsManager.h"
#include "engine/platform/Application.h"
#include "engine/scene/World.h"

#include <cstdlib>

namespace GVCore::Platform {

// ---- AppDelegateLoudspeaker ----

void AppDelegateLoudspeaker::ReceiveMessage(std::string_view message) {
    if (!m_ready)
        return;
    if (message == MESSAGE_MEMORY_WARNING)
        ReceivedMemoryWarning.Raise();
}

// ---- DeviceSettingsManager ----

void DeviceSettingsManager::SplitLocale(const std::string& locale, std::string& language,
                                        std::string& region) {
    language.clear();
    region.clear();
    // Cuts off the encoding and modifier first, so "C.UTF-8" becomes "C" and takes the fallback
    // below. With neither mark present, find_first_of gives npos and substr keeps the whole name.
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") {
        language = "en";
        region = "US";
        return;
    }
    // Accepts "en_GB" and "en-GB" alike. A bare "fr" has no separator: the language is "fr" and
    // the region stays empty.
    const size_t sep = name.find_first_of("_-");
    language = name.substr(0, sep);
    if (sep != std::string::npos)
        region = name.substr(sep + 1);
}

namespace {
std::string EnvironmentLocale() {
    // The first variable with a non-empty value wins; one that is set but empty is passed over
    // like an unset one.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v != nullptr && *v != '\0')
            return v;
    }
    // SplitLocale turns this empty string into "en" and "US".
    return {};
}
} // namespace

std::string DeviceSettingsManager::GetLanguageCode() const {
    std::string language, region;
    SplitLocale(EnvironmentLocale(), language, region);
    return language;
}

std::string DeviceSettingsManager::GetRegion() const {
    std::string language, region;
    SplitLocale(EnvironmentLocale(), language, region);
    return region;
}

bool DeviceSettingsManager::HasStoragePermission() const {
    return Engine::Application::HasUserAuthorizedPermission(STORAGE_PERMISSION);
}

// ---- LocalPushNotification ----

void LocalPushNotification::CreateLocalPushNotification(int64_t inMilliseconds, std::string title,
                                                        std::string messageBody, std::string cancelKey) {
    m_requests.push_back(
        Request{inMilliseconds, std::move(title), std::move(messageBody), std::move(cancelKey)});
}

// ---- CoreUI ----

CoreUI::CoreUI(Interface::CoreUIInterface* host) : m_host(host) {
    // The subscription is tied to this object's address, so the destructor must remove it.
    Events::CoreEvents::SystemBackPressed.Subscribe(this, &CoreUI::HandleSystemBackPressed);
}

CoreUI::~CoreUI() {
    Events::CoreEvents::SystemBackPressed.Unsubscribe(this, &CoreUI::HandleSystemBackPressed);
}

Engine::GameObject* CoreUI::GetCanvas() const {
    Interface::CoreUIInterface* host = m_host.Get();
    return host ? host->GetCanvas() : nullptr;
}

void CoreUI::ShowPopUpInfo(std::function<void()> closedCallback, const std::string& overrideBodyText) {
    Interface::CoreUIInterface* host = m_host.Get();
    // A callback still waiting from an earlier show is dropped here without being called.
    m_closedCallback = std::move(closedCallback);
    // The override wins, then the host's default text; without a host the text is empty.
    m_text = !overrideBodyText.empty() ? overrideBodyText : (host ? host->m_defaultInfoText : std::string());
    m_showing = true;
    // An open copy is kept on a second show, so no second object is made. With no current world,
    // only the state changes.
    if (host != nullptr && host->GetPopupInfoTemplate() && m_popup == nullptr) {
        if (Engine::World* world = Engine::World::CurrentOrNull())
            m_popup = world->Instantiate(*host->GetPopupInfoTemplate(), host->GetCanvas());
    }
}

void CoreUI::ClosePopUp() {
    if (!m_showing)
        return;
    // Cleared before the callback runs, so a nested ClosePopUp returns at the check above and the
    // callback is not called twice.
    m_showing = false;
    if (Engine::GameObject* popup = m_popup.Get())
        popup->GetWorld().Destroy(popup);
    m_popup.Reset();
    // Moved to a local so that the callback may itself call ShowPopUpInfo: the new callback it
    // stores is then neither cleared here nor written over the function being run. The member is
    // set to null because a moved-from std::function has an unspecified value.
    std::function<void()> callback = std::move(m_closedCallback);
    m_closedCallback = nullptr;
    if (callback)
        callback();
}

void CoreUI::HandleSystemBackPressed() {
    // Does nothing when no pop-up is showing.
    ClosePopUp();
}

// ---- NetworkSettingsManager ----

NetworkSettingsManager::NetworkSettingsManager(Interface::CoreUIInterface* host,
                                               std::shared_ptr<NetworkSettingsQuery> query)
    : m_host(host), m_query(query ? std::move(query) : std::make_shared<NetworkSettingsQuery>()) {}

bool NetworkSettingsManager::CheckForConnectionToPlay() {
    // The constructor puts a default query in place of a null one, so m_query is set here. Being
    // offline changes only what LastConnected returns.
    m_lastConnected = m_query->IsConnected();
    return true;
}

} // namespace GVCore::Platform
