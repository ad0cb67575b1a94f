// The bootstrap: the component on the boot object of the first scene that brings the core up and is
// afterwards the one place that tells the core services about pause, resume, quit and low memory.
//
// Start-up (when the component is created), in this order; a step that throws stops the rest, and the
// failure is logged at once naming the step and why (the facade keeps that line: a later call that finds
// a half of it missing says it):
//   1. the debug log (the previous run's log moves to its second name);
//   2. the save store, then the use statistics (which count this boot);
//   3. the platform adapters: app-delegate messages (object "AppDelegateLoudspeaker"), device settings
//      (object "DeviceSettingsManager"), local notifications, core pop-ups, network settings;
//   4. the core facade (Umbrella::Instance()->Core());
//   5. the audio manager and the audio facade (Umbrella::Instance()->Audio());
//   6. the objects of m_sceneExecutionOrder, switched on one by one in list order.
// A bootstrap created while another one lives destroys its own object and changes nothing. The
// bootstrap, its adapter objects and the services survive scene loads.
//
// Pause and resume reach, in order: CoreEvents::highPriorityOnPause, the use statistics, the save
// store (writes on pause only), the local notifications, CoreEvents::lowPriorityOnPause. Quit reaches
// highPriorityOnQuit, the save store (writes and commits), lowPriorityOnQuit.
#pragma once

#include "audio/AudioInterface.h"
#include "core/CoreServices.h"
#include "core/interface/CoreUIInterface.h"
#include "core/interface/SaveDataInterface.h"
#include "engine/assets/Fields.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <memory>
#include <vector>

namespace GVAudio {
class AudioManager;
}

namespace GVCore {

// The services' types are declared in core/CoreServices.h.
namespace Platform {
class AppDelegateLoudspeaker;
}

class Bootstrap : public Engine::Component {
public:
    static constexpr const char* PERMISSIONS_ASKED_KEY = "permissions_asked";
    static constexpr const char* STORAGE_PERMISSION = "android.permission.WRITE_EXTERNAL_STORAGE";
    static constexpr const char* UNVERSIONED_CLASS = "UnversionedClass";

    Engine::Ref<Interface::CoreUIInterface> m_coreUIInterface;
    Engine::Ref<Interface::SaveDataInterface> m_saveDataInterface;
    Engine::Ref<GVAudio::Interface::AudioInterface> m_audioInterface;
    std::vector<Engine::Ref<Engine::GameObject>> m_sceneExecutionOrder;

    Bootstrap();
    ~Bootstrap() override;

    void OnCreate() override;
    void OnStart() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // Asks for the storage permission at most once per installation ("permissions_asked").
    virtual void AskAndroidPermissions();

    // The live bootstrap, or nullptr.
    static Bootstrap* Instance() { return s_instance.Get(); }

    SaveData::SaveDataManager* GetSaveDataManager() const { return m_services.saveData.get(); }
    Stats::UseStatsManager* GetUseStatsManager() const { return m_services.useStats.get(); }
    Platform::AppDelegateLoudspeaker* GetAppDelegateLoudspeaker() const {
        return m_appDelegateLoudspeaker.Get();
    }
    Platform::DeviceSettingsManager* GetDeviceSettingsManager() const {
        return m_services.deviceSettings.Get();
    }
    Platform::LocalPushNotification* GetLocalPushNotification() const {
        return m_services.localPushNotification.get();
    }
    Platform::CoreUI* GetCoreUI() const { return m_services.coreUI.get(); }
    Platform::NetworkSettingsManager* GetNetworkSettingsManager() const {
        return m_services.networkSettings.get();
    }
    GVAudio::AudioManager* GetAudioManager() const { return m_audioManager.get(); }

    // Tests: forgets the live bootstrap.
    static void ResetForTests() { s_instance.Reset(); }

    static void Describe(Engine::Fields<Bootstrap>& f) {
        f.Field("m_coreUIInterface", &Bootstrap::m_coreUIInterface)
            .Field("m_saveDataInterface", &Bootstrap::m_saveDataInterface)
            .Field("m_audioInterface", &Bootstrap::m_audioInterface)
            .Field("m_sceneExecutionOrder", &Bootstrap::m_sceneExecutionOrder);
    }

private:
    void InitOnce();
    void InitDebugger();
    void InitCoreFacade();
    void InitSaveData();
    void InitAppDelegateLoudspeaker();
    void InitDeviceSettingsManager();
    void InitLocalPushNotification();
    void InitCoreUI();
    void InitNetworkManager();
    void InitAudio();
    void InitSceneExecutionOrder();
    void HandleRecievedMemoryWarning();

    static Engine::Ref<Bootstrap> s_instance;

    // Made step by step, then handed to the facade, which shares them.
    CoreServices m_services;
    Engine::Ref<Platform::AppDelegateLoudspeaker> m_appDelegateLoudspeaker;
    std::shared_ptr<GVAudio::AudioManager> m_audioManager;
    bool m_subscribedToMemoryWarning = false;
};

} // namespace GVCore
