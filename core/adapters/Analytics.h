// Starts the analytics and social-network SDKs from the boot scene and re-announces the app to the
// social-network SDK whenever the application comes back to the foreground.
//
//   created      off Android: target frame rate 60; then the social-network SDK is initialised with
//                its settings (locale "en_US"); when that completes and the SDK reports itself
//                initialised, the app is activated.
//   first frame  the analytics SDK is initialised with its settings.
//   resumed      if the social-network SDK reports itself initialised, the app is activated again.
//   paused       nothing.
// The settings come from the data asset AnalyticsSettings::ASSET_PATH of the world's asset index; when
// it is missing an error is logged and the SDKs start with empty settings (so nothing gets activated).
#pragma once

#include "core/adapters/AnalyticsSettings.h"
#include "engine/scene/Component.h"

#include <memory>

namespace GVGameplay {

class Analytics : public Engine::Component {
public:
    static constexpr const char* LOCALE = "en_US";
    static constexpr int TARGET_FRAME_RATE = 60;

    void OnCreate() override;
    void OnStart() override;
    void OnApplicationPause(bool paused) override;

private:
    std::shared_ptr<const GVCore::Adapters::AnalyticsSettings> FindSettings() const;
    void InitCallback();
    void ActivateIfInitialized();

    std::shared_ptr<const GVCore::Adapters::AnalyticsSettings> m_settings;
};

} // namespace GVGameplay
