// Local stand-ins of the game-analytics SDK and the social-network SDK.
//
// The game ships with two outside SDKs; here each is replaced by a small process-wide object with the
// same calls the game makes (initialise with its settings, is-initialised, app activation). Every call
// is recorded in the core debug log (system ANALYTICS) and in the stand-in's own call list. Neither
// sends anything anywhere. Secrets (the client token, the secret key) are never written out: the log
// only says whether they are set.
//
// The social-network SDK's initialisation completes through a handler, as the real one does. By default
// the stand-in completes at once: successfully when its settings carry an app id and a client token,
// unsuccessfully otherwise. Tests can hold the completion back (Pending) and release it later, or make
// it fail, or never complete.
#pragma once

#include "core/adapters/AnalyticsSettings.h"

#include <functional>
#include <string>
#include <vector>

namespace GVCore::Adapters {

class LocalSocialSdk {
public:
    using InitDelegate = std::function<void()>;
    enum class InitOutcome { FromSettings, Fail, Pending };

    // Initialises with the SDK's settings object. The handler is called once initialisation has
    // finished (at once, or later for a pending completion), whether or not it succeeded.
    static void Init(const SocialSdkSettings& settings, const std::string& locale,
                     InitDelegate onInitComplete);
    static bool IsInitialized();
    // Announces the app as active.
    static void ActivateApp(const std::string& appId);
    // The settings given to the last Init.
    static const SocialSdkSettings& Settings();

    // ---- Stand-in controls (tests) ----
    static void SetInitOutcome(InitOutcome outcome);
    // Finishes a pending initialisation: sets the state and calls the handler. Nothing pending: no effect.
    static void CompletePendingInit(bool success);
    static bool HasPendingInit();
    static int ActivationCount();
    static const std::vector<std::string>& Calls();
    static void ResetForTests();
};

class LocalAnalyticsSdk {
public:
    // Initialises with the SDK's settings object; succeeds when a game key and a secret key are set.
    static void Initialize(const AnalyticsSdkSettings& settings);
    static bool IsInitialized();
    static const AnalyticsSdkSettings& Settings();

    static const std::vector<std::string>& Calls();
    static void ResetForTests();
};

} // namespace GVCore::Adapters
