// Settings of the analytics and social-network SDKs, read from the data asset "settings/analytics"
// (assets/settings/analytics.asset.json). Identifiers and keys live there, never in the code, and the
// SDK stand-ins never write the token or the secret key to a log.
#pragma once

#include "engine/assets/AssetDatabase.h"

#include <string>

namespace GVCore::Adapters {

struct SocialSdkSettings {
    std::string m_appId;
    std::string m_clientToken;
    bool m_cookie = true;
    bool m_logging = true;
    bool m_status = true;
    bool m_xfbml = false;
    bool m_frictionlessRequests = true;

    static void Describe(Engine::Fields<SocialSdkSettings>& f) {
        f.Field("m_appId", &SocialSdkSettings::m_appId)
            .Field("m_clientToken", &SocialSdkSettings::m_clientToken)
            .Field("m_cookie", &SocialSdkSettings::m_cookie)
            .Field("m_logging", &SocialSdkSettings::m_logging)
            .Field("m_status", &SocialSdkSettings::m_status)
            .Field("m_xfbml", &SocialSdkSettings::m_xfbml)
            .Field("m_frictionlessRequests", &SocialSdkSettings::m_frictionlessRequests);
    }
};

struct AnalyticsSdkSettings {
    std::string m_gameKey;
    std::string m_secretKey;
    std::string m_build;

    static void Describe(Engine::Fields<AnalyticsSdkSettings>& f) {
        f.Field("m_gameKey", &AnalyticsSdkSettings::m_gameKey)
            .Field("m_secretKey", &AnalyticsSdkSettings::m_secretKey)
            .Field("m_build", &AnalyticsSdkSettings::m_build);
    }
};

class AnalyticsSettings : public Engine::Asset {
public:
    static constexpr const char* ASSET_PATH = "settings/analytics";

    SocialSdkSettings m_social;
    AnalyticsSdkSettings m_analytics;

    static void Describe(Engine::Fields<AnalyticsSettings>& f) {
        f.Field("m_social", &AnalyticsSettings::m_social)
            .Field("m_analytics", &AnalyticsSettings::m_analytics);
    }
};

} // namespace GVCore::Adapters
