#include "core/adapters/Analytics.h"

#include "core/adapters/LocalSdks.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/scene/World.h"

namespace GVGameplay {

using GVCore::Adapters::AnalyticsSettings;
using GVCore::Adapters::LocalAnalyticsSdk;
using GVCore::Adapters::LocalSocialSdk;

void Analytics::OnCreate() {
    if (!Engine::Application::IsAndroid())
        Engine::Application::SetTargetFrameRate(TARGET_FRAME_RATE);

    m_settings = FindSettings();
    if (!m_settings) {
        Engine::Log::Error(std::string("No analytics settings at \"") + AnalyticsSettings::ASSET_PATH + "\"",
                           Owner().Name());
        m_settings = std::make_shared<AnalyticsSettings>();
    }

    // The handler may come after this component is gone; it then does nothing.
    Engine::Ref<Analytics> self(this);
    LocalSocialSdk::Init(m_settings->m_social, LOCALE, [self] {
        if (Analytics* a = self.Get())
            a->InitCallback();
    });
}

std::shared_ptr<const AnalyticsSettings> Analytics::FindSettings() const {
    Engine::AssetDatabase& assets = GetWorld().Assets();
    // A settings file in the index is loaded (a malformed one is a data error for the caller); settings
    // registered in code are not in the index and are looked up directly.
    if (assets.HasAsset(AnalyticsSettings::ASSET_PATH))
        return assets.Load<AnalyticsSettings>(AnalyticsSettings::ASSET_PATH);
    try {
        return assets.Load<AnalyticsSettings>(AnalyticsSettings::ASSET_PATH);
    } catch (const Engine::DataError&) {
        return nullptr;
    }
}

void Analytics::InitCallback() {
    ActivateIfInitialized();
}

void Analytics::ActivateIfInitialized() {
    if (LocalSocialSdk::IsInitialized())
        LocalSocialSdk::ActivateApp(LocalSocialSdk::Settings().m_appId);
}

void Analytics::OnStart() {
    LocalAnalyticsSdk::Initialize(m_settings ? m_settings->m_analytics
                                             : GVCore::Adapters::AnalyticsSdkSettings{});
}

void Analytics::OnApplicationPause(bool paused) {
    if (!paused)
        ActivateIfInitialized();
}

} // namespace GVGameplay
