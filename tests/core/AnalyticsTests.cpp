/*
 * Boots the analytics component in a test world and checks what the local social and analytics
 * SDKs were told, and when. A test picks the platform, settings and init outcome first, because
 * the social SDK is initialised inside Boot, and only then drives the world through frames and
 * pause messages. The results are read from the static state of the SDKs: their settings,
 * activation count and call list. That state outlives a world, so the fixture resets it on both
 * sides of a test.
 */
#include "core/adapters/Analytics.h"

#include "core/adapters/LocalSdks.h"
#include "core/debugging/Debugger.h"
#include "core/debugging/SharedSystems.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/StaticResets.h"
#include "engine/scene/World.h"
#include "game/SystemTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using GVCore::Adapters::AnalyticsSettings;
using GVCore::Adapters::LocalAnalyticsSdk;
using GVCore::Adapters::LocalSocialSdk;
using GVCore::Debugging::Debugger;

// Compares only the start of each recorded call, so entries that carry arguments after the name
// still count. Passing 0 to rfind limits the match to the first character.
int CountCalls(const std::string& prefix) {
    const auto& calls = LocalSocialSdk::Calls();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vantage::RegisterSystemTypes();
        Reset();
    }
    void TearDown() override { Reset(); }
    static void Reset() { Engine::StaticResets::ResetAll(); }

    // Settings made in code, with values distinct enough to spot in the log.
    void AddSettings(Engine::World& w) {
        auto s = std::make_shared<AnalyticsSettings>();
        s->m_social.m_appId = "app-1234";
        // Both secret values contain "SECRET", so one search of the log can show that neither was
        // written there.
        s->m_social.m_clientToken = "token-SECRET-5678";
        s->m_social.m_xfbml = true;
        s->m_analytics.m_gameKey = "game-abcd";
        s->m_analytics.m_secretKey = "key-SECRET-efgh";
        // Stored under the path that the settings file is loaded from, so the component finds
        // these values with no assets root configured.
        w.Assets().Add(AnalyticsSettings::ASSET_PATH, s);
    }

    // The object is active when the component is added, so the component has already started when
    // this returns. The world owns it, and the pointer is dead once the object is destroyed.
    GVGameplay::Analytics* Boot(Engine::World& w) {
        return w.CreateObject("Analytics")->AddComponent<GVGameplay::Analytics>();
    }
};

TEST_F(AnalyticsTest, StartsBothSdksWithTheSettingsFile) {
    Engine::World world({.assetsRoot = "assets"});
    Boot(world);
    const auto file = world.Assets().Load<AnalyticsSettings>(AnalyticsSettings::ASSET_PATH);
    // Stops the test on an empty id, which would otherwise equal the setting of an SDK that was
    // never given one.
    ASSERT_FALSE(file->m_social.m_appId.empty());
    EXPECT_EQ(LocalSocialSdk::Settings().m_appId, file->m_social.m_appId);
    EXPECT_EQ(LocalSocialSdk::Settings().m_clientToken, file->m_social.m_clientToken);
    EXPECT_TRUE(LocalSocialSdk::IsInitialized());
    EXPECT_EQ(LocalSocialSdk::ActivationCount(), 1);
    EXPECT_EQ(Engine::Application::TargetFrameRate(), 60);

    EXPECT_FALSE(LocalAnalyticsSdk::IsInitialized()); // the analytics SDK starts in the first frame
    world.Step(1.0 / 60);
    EXPECT_TRUE(LocalAnalyticsSdk::IsInitialized());
    EXPECT_EQ(LocalAnalyticsSdk::Settings().m_gameKey, file->m_analytics.m_gameKey);
}

TEST_F(AnalyticsTest, RecordsTheCallsInTheDebugLogWithoutSecrets) {
    Engine::World world;
    AddSettings(world);
    Boot(world);
    world.Step(1.0 / 60);
    world.SendApplicationPause(true);
    world.SendApplicationPause(false);

    // The log is held by reference and searched by substring, so the checks below do not depend on
    // the rest of each line.
    const auto& logs = Debugger::GetSystemLogs(SharedSystems::ANALYTICS);
    auto logged = [&](const std::string& text) {
        return std::any_of(logs.begin(), logs.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(logged("SocialSdk.Init appId=app-1234 clientToken=set"));
    EXPECT_TRUE(logged("xfbml=true"));
    EXPECT_TRUE(logged("locale=en_US"));
    EXPECT_TRUE(logged("SocialSdk.ActivateApp appId=app-1234"));
    EXPECT_TRUE(logged("AnalyticsSdk.Initialize gameKey=game-abcd secretKey=set"));
    EXPECT_FALSE(logged("SECRET"));
    EXPECT_EQ(LocalSocialSdk::ActivationCount(), 2); // start and resume
}

TEST_F(AnalyticsTest, NeverActivatesBeforeInitialisationCompletesNorOnPause) {
    LocalSocialSdk::SetInitOutcome(LocalSocialSdk::InitOutcome::Pending);
    Engine::World world;
    AddSettings(world);
    Boot(world);
    world.Step(1.0 / 60);
    EXPECT_TRUE(LocalSocialSdk::HasPendingInit());
    world.SendApplicationPause(true);
    world.SendApplicationPause(false); // asks, hears "not initialised", sends nothing
    EXPECT_EQ(LocalSocialSdk::ActivationCount(), 0);
    // The pause asks nothing and the completion handler has not run yet, so the single query comes
    // from the resume.
    EXPECT_EQ(CountCalls("SocialSdk.IsInitialized"), 1);

    // Completion runs the handler at once, and the handler sends the activation that the earlier
    // resume could not. The next resume then brings the count to 2.
    LocalSocialSdk::CompletePendingInit(true);
    EXPECT_EQ(LocalSocialSdk::ActivationCount(), 1);
    world.SendApplicationPause(true);
    EXPECT_EQ(LocalSocialSdk::ActivationCount(), 1);
    world.SendApplicationPause(false);
    EXPECT_EQ(LocalSocialSdk::ActivationCount(), 2);
}

TEST_F(AnalyticsTest, FailedInitialisationIsAskedAgainOnEveryResume) {
    LocalSocialSdk::SetInitOutcome(LocalSocialSdk::InitOutcome::Fail);
    Engine::World world;
    AddSettings(world);
    Boot(world);
    // No frame is stepped here, so every query comes from Boot or from a resume: 1 + 3 = 4.
    for (int i = 0; i < 3; ++i) {
        world.SendApplicationPause(true);
        world.SendApplicationPause(false);
    }
    EXPECT_EQ(LocalSocialSdk::ActivationCount(), 0);
    EXPECT_EQ(CountCalls("SocialSdk.IsInitialized"), 4); // the completion handler, then each resume
}

TEST_F(AnalyticsTest, LateCompletionAfterTheComponentIsGoneDoesNothing) {
    LocalSocialSdk::SetInitOutcome(LocalSocialSdk::InitOutcome::Pending);
    Engine::World world;
    AddSettings(world);
    auto* analytics = Boot(world);
    world.Destroy(&analytics->Owner());
    // Steps a frame so that the component is gone before the SDK reports back.
    world.Step(1.0 / 60);
    // Success is the outcome that would activate the app if the component were alive, so a count
    // of 0 shows that the late callback was ignored.
    LocalSocialSdk::CompletePendingInit(true);
    EXPECT_EQ(LocalSocialSdk::ActivationCount(), 0);
}

TEST_F(AnalyticsTest, AndroidKeepsItsFrameRateAndMissingSettingsAreReported) {
    Engine::Application::SetPlatform("Android");
    // The capture has to exist before Boot, or the error about the settings could be logged
    // unseen.
    Engine::LogCapture log;
    Engine::World world; // no settings asset
    Boot(world);
    world.Step(1.0 / 60);
    // Boot leaves the rate at -1 here, where the first test sees it set to 60.
    EXPECT_EQ(Engine::Application::TargetFrameRate(), -1);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "No analytics settings"));
    EXPECT_FALSE(LocalSocialSdk::IsInitialized());
    EXPECT_FALSE(LocalAnalyticsSdk::IsInitialized());
    EXPECT_EQ(LocalSocialSdk::ActivationCount(), 0);
}

} // namespace
