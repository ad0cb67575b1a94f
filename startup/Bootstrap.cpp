/*
 * Builds the core services once and then passes the application's pause, quit and low-memory
 * signals on to them. OnCreate settles through s_instance which bootstrap is live, and only that
 * one runs InitOnce, whose table of steps fills m_services before the facade receives it. Start-up
 * may stop part way, leaving later services unset, so the pause and quit callbacks test each
 * service before using it.
 */
#include "startup/Bootstrap.h"

#include "audio/AudioAccess.h"
#include "audio/AudioManager.h"
#include "core/CoreAccess.h"
#include "core/debugging/Debugger.h"
#include "core/debugging/SharedSystems.h"
#include "core/events/CoreEvents.h"
#include "core/platform/AppDelegateLoudspeaker.h"
#include "core/platform/CoreUI.h"
#include "core/platform/DeviceSettingsManager.h"
#include "core/platform/LocalPushNotification.h"
#include "core/platform/NetworkSettingsManager.h"
#include "core/savedata/SaveDataManager.h"
#include "core/stats/UseStatsManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/StaticResets.h"
#include "engine/scene/World.h"

#include <exception>
#include <string>
#include <utility>

namespace GVCore {

Engine::Ref<Bootstrap> Bootstrap::s_instance;

Bootstrap::Bootstrap() = default;
Bootstrap::~Bootstrap() = default;

void Bootstrap::OnCreate() {
    if (s_instance != nullptr && s_instance.Get() != this) {
        // A bootstrap of an earlier scene lives on: this one goes, and nothing changes.
        GetWorld().Destroy(&Owner());
        return;
    }
    Engine::StaticResets::Register(&Bootstrap::ResetForTests);
    // Set before InitOnce, so that code run by the steps already finds this bootstrap through
    // Instance(). It stays set when a step fails.
    s_instance = this;
    GetWorld().DontDestroyOnLoad(&Owner());
    InitOnce();
}

void Bootstrap::InitOnce() {
    // Each step names itself, so that a failure says at once where start-up stopped and why; the facade
    // keeps that line for the calls that later find it missing.
    using Step = void (Bootstrap::*)();
    // The order carries dependencies: the facade step hands over what the steps above it made, and
    // the waiting objects come last so that both facades are ready when they are switched on.
    static constexpr std::pair<const char*, Step> STEPS[] = {
        {"the debug log", &Bootstrap::InitDebugger},
        {"the save store", &Bootstrap::InitSaveData},
        {"the app-delegate messages", &Bootstrap::InitAppDelegateLoudspeaker},
        {"the device settings", &Bootstrap::InitDeviceSettingsManager},
        {"the local notifications", &Bootstrap::InitLocalPushNotification},
        {"the core pop-ups", &Bootstrap::InitCoreUI},
        {"the network settings", &Bootstrap::InitNetworkManager},
        {"the core facade", &Bootstrap::InitCoreFacade},
        {"the audio manager", &Bootstrap::InitAudio},
        {"the scene's waiting objects", &Bootstrap::InitSceneExecutionOrder},
    };
    for (const auto& [name, step] : STEPS) {
        // Only exceptions derived from std::exception are turned into a start-up failure; others
        // leave InitOnce. What earlier steps made is kept: if the network settings throw, the save
        // store still works on pause and quit, but neither facade is initialised.
        try {
            (this->*step)();
        } catch (const std::exception& e) {
            const std::string why = std::string("start-up stopped at ") + name + ": " + e.what();
            Engine::Log::Error("Bootstrap: " + why, Owner().Name());
            Umbrella::Instance()->SetStartupFailure(why);
            return;
        }
    }
}

void Bootstrap::InitDebugger() {
    Debugging::Debugger::Init(SharedSystems::SystemNames());
    // A project may carry a class of this name; one instance of it is made and dropped.
    const Engine::TypeInfo* unversioned = Engine::TypeRegistry::Global().Find(UNVERSIONED_CLASS);
    if (unversioned != nullptr && unversioned->create)
        (void)unversioned->create();
}

// Passes m_services as it stands at this call, so a new service has to be made by a step placed
// earlier in the table.
void Bootstrap::InitCoreFacade() {
    Umbrella::Instance()->InitialiseCoreUmbrella(m_services);
}

void Bootstrap::InitSaveData() {
    m_services.saveData = std::make_shared<SaveData::SaveDataManager>();
    m_services.saveData->Initialise(m_saveDataInterface.Get());
    m_services.useStats = std::make_shared<Stats::UseStatsManager>();
    // The statistics take the save store by reference, so it is made and initialised first.
    m_services.useStats->Initialise(*m_services.saveData);
}

void Bootstrap::InitAppDelegateLoudspeaker() {
    Engine::World& world = GetWorld();
    Engine::GameObject* object = world.CreateObject("AppDelegateLoudspeaker");
    world.DontDestroyOnLoad(object);
    m_appDelegateLoudspeaker = object->AddComponent<Platform::AppDelegateLoudspeaker>();
    m_appDelegateLoudspeaker->SetReadyForMessages();
    // The event is static and not tied to this component's lifetime, so OnDestroy has to take the
    // handler off again.
    Platform::AppDelegateLoudspeaker::ReceivedMemoryWarning.Subscribe(
        this, &Bootstrap::HandleRecievedMemoryWarning);
    m_subscribedToMemoryWarning = true;
}

void Bootstrap::InitDeviceSettingsManager() {
    Engine::World& world = GetWorld();
    Engine::GameObject* object = world.CreateObject("DeviceSettingsManager");
    world.DontDestroyOnLoad(object);
    // Under a parent, the new object becomes a sibling of the boot object; otherwise it stays at
    // the root.
    if (Engine::GameObject* parent = Owner().Parent())
        object->SetParent(parent);
    m_services.deviceSettings = object->AddComponent<Platform::DeviceSettingsManager>();
}

void Bootstrap::InitLocalPushNotification() {
    m_services.localPushNotification = std::make_shared<Platform::LocalPushNotification>();
    m_services.localPushNotification->Initialise();
}

void Bootstrap::InitCoreUI() {
    m_services.coreUI = std::make_shared<Platform::CoreUI>(m_coreUIInterface.Get());
}

// Takes the pop-up interface itself, not the CoreUI service, so it does not depend on InitCoreUI.
void Bootstrap::InitNetworkManager() {
    m_services.networkSettings = std::make_shared<Platform::NetworkSettingsManager>(
        m_coreUIInterface.Get(), std::make_shared<Platform::NetworkSettingsQuery>());
}

// The audio manager is not part of m_services and has its own facade call, made only after
// Initialise so that callers there do not meet a half-made manager.
void Bootstrap::InitAudio() {
    m_audioManager = std::make_shared<GVAudio::AudioManager>();
    m_audioManager->Initialise(m_audioInterface.Get());
    Umbrella::Instance()->InitialiseAudioUmbrella(m_audioManager);
}

void Bootstrap::InitSceneExecutionOrder() {
    for (size_t i = 0; i < m_sceneExecutionOrder.size(); ++i) {
        Engine::GameObject* object = m_sceneExecutionOrder[i].Get();
        if (object == nullptr) {
            // An empty entry is logged by its index from 0 and skipped: with the second of three
            // empty, the log names entry 1 and the first and third objects are still switched on.
            Engine::Log::Error("Bootstrap: entry " + std::to_string(i) +
                                   " of the scene execution order is empty",
                               Owner().Name());
            continue;
        }
        object->SetActive(true);
    }
}

void Bootstrap::OnStart() {
    // A duplicate that gave way in OnCreate must not ask the player.
    if (s_instance.Get() == this)
        AskAndroidPermissions();
}

void Bootstrap::AskAndroidPermissions() {
    if (Engine::Prefs::GetInt(PERMISSIONS_ASKED_KEY, 0) != 0)
        return;
    // Null if start-up stopped before the device settings; the engine's own permission check below
    // then decides alone.
    Platform::DeviceSettingsManager* device = m_services.deviceSettings.Get();
    if (device != nullptr && device->HasStoragePermission())
        return;
    // Noted before the request, whatever the player answers, so a refusal is not followed by
    // another prompt at the next start. The early return above leaves the key unset, so that check
    // is repeated next time.
    Engine::Prefs::SetInt(PERMISSIONS_ASKED_KEY, 1);
    if (!Engine::Application::HasUserAuthorizedPermission(STORAGE_PERMISSION))
        Engine::Application::RequestUserPermission(STORAGE_PERMISSION);
}

void Bootstrap::OnApplicationPause(bool paused) {
    if (s_instance.Get() != this)
        return;
    Events::CoreEvents::SendHighPriorityOnPauseEvent(paused);
    // The statistics go before the save store, so anything they put into it on pause is there when
    // it writes. A resume takes the same path with paused false.
    if (m_services.useStats)
        m_services.useStats->DoOnPause(paused);
    if (m_services.saveData)
        m_services.saveData->DoOnPause(paused);
    if (m_services.localPushNotification)
        m_services.localPushNotification->OnApplicationPause(paused);
    Events::CoreEvents::SendLowPriorityOnPauseEvent(paused);
}

void Bootstrap::OnApplicationQuit() {
    if (s_instance.Get() != this)
        return;
    // High-priority listeners run before the save store's last write and can still change what it
    // saves; low-priority ones run after it.
    Events::CoreEvents::SendHighPriorityOnQuitEvent();
    if (m_services.saveData)
        m_services.saveData->DoOnQuit();
    Events::CoreEvents::SendLowPriorityOnQuitEvent();
}

void Bootstrap::OnDestroy() {
    // The flag, not s_instance, decides here: a duplicate, or a start-up that stopped before
    // subscribing, has nothing to take off.
    if (m_subscribedToMemoryWarning) {
        Platform::AppDelegateLoudspeaker::ReceivedMemoryWarning.Unsubscribe(
            this, &Bootstrap::HandleRecievedMemoryWarning);
        m_subscribedToMemoryWarning = false;
    }
}

void Bootstrap::HandleRecievedMemoryWarning() {
    Engine::Application::UnloadUnusedAssets();
}

} // namespace GVCore
