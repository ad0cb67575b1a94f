#include "core/adapters/LocalSdks.h"

#include "core/debugging/Debugger.h"
#include "core/debugging/SharedSystems.h"
#include "engine/platform/StaticResets.h"

namespace GVCore::Adapters {

namespace {

// outcome is chosen by SetInitOutcome and stays in force for later Init calls; pendingHandler is
// held only while pending is true.
struct SocialState {
    SocialSdkSettings settings;
    bool initialized = false;
    LocalSocialSdk::InitOutcome outcome = LocalSocialSdk::InitOutcome::FromSettings;
    bool pending = false;
    LocalSocialSdk::InitDelegate pendingHandler;
    int activations = 0;
    std::vector<std::string> calls;
};

struct AnalyticsState {
    AnalyticsSdkSettings settings;
    bool initialized = false;
    std::vector<std::string> calls;
};

// The state is made on first use, and the second static registers its reset once at that same
// moment. The comma expression only gives that static a value to be initialised with.
SocialState& Social() {
    static SocialState s;
    [[maybe_unused]] static const bool registered =
        (Engine::StaticResets::Register(&LocalSocialSdk::ResetForTests), true);
    return s;
}

AnalyticsState& Game() {
    static AnalyticsState s;
    [[maybe_unused]] static const bool registered =
        (Engine::StaticResets::Register(&LocalAnalyticsSdk::ResetForTests), true);
    return s;
}

const char* Flag(bool b) {
    return b ? "true" : "false";
}

// Records a call in the stand-in's list and the debug log.
void Record(std::vector<std::string>& calls, const std::string& line) {
    calls.push_back(line);
    GVCore::Debugging::Debugger::Log(line, SharedSystems::ANALYTICS);
}

void FinishInit(bool success) {
    SocialState& s = Social();
    // Set before the handler runs, because the handler may ask IsInitialized, as Analytics does
    // before activating the app.
    s.initialized = success;
    Record(s.calls, std::string("SocialSdk.InitComplete initialized=") + Flag(success));
    // The handler is moved out and the pending state cleared before the call, so a handler that
    // calls Init again does not have its new pending state wiped afterwards. The explicit nullptr
    // is needed because a moved-from std::function has an unspecified value.
    LocalSocialSdk::InitDelegate handler = std::move(s.pendingHandler);
    s.pendingHandler = nullptr;
    s.pending = false;
    if (handler)
        handler();
}

} // namespace

void LocalSocialSdk::Init(const SocialSdkSettings& settings, const std::string& locale,
                          InitDelegate onInitComplete) {
    SocialState& s = Social();
    s.settings = settings;
    Record(s.calls, "SocialSdk.Init appId=" + settings.m_appId +
                        " clientToken=" + (settings.m_clientToken.empty() ? "missing" : "set") +
                        " cookie=" + Flag(settings.m_cookie) + " logging=" + Flag(settings.m_logging) +
                        " status=" + Flag(settings.m_status) + " xfbml=" + Flag(settings.m_xfbml) +
                        " frictionlessRequests=" + Flag(settings.m_frictionlessRequests) +
                        " locale=" + locale);
    // Stored before the outcome is looked at, since FinishInit takes the handler from the state.
    // With Pending both fields simply stay set until CompletePendingInit; another Init before that
    // replaces the held handler.
    s.pendingHandler = std::move(onInitComplete);
    s.pending = true;
    switch (s.outcome) {
    case InitOutcome::FromSettings:
        FinishInit(!settings.m_appId.empty() && !settings.m_clientToken.empty());
        break;
    case InitOutcome::Fail:
        FinishInit(false);
        break;
    case InitOutcome::Pending:
        break;
    }
}

bool LocalSocialSdk::IsInitialized() {
    SocialState& s = Social();
    // The query itself is recorded, so asking adds an entry to Calls().
    Record(s.calls, std::string("SocialSdk.IsInitialized -> ") + Flag(s.initialized));
    return s.initialized;
}

void LocalSocialSdk::ActivateApp(const std::string& appId) {
    SocialState& s = Social();
    ++s.activations;
    Record(s.calls, "SocialSdk.ActivateApp appId=" + appId);
}

const SocialSdkSettings& LocalSocialSdk::Settings() {
    return Social().settings;
}

void LocalSocialSdk::SetInitOutcome(InitOutcome outcome) {
    Social().outcome = outcome;
}

void LocalSocialSdk::CompletePendingInit(bool success) {
    if (Social().pending)
        FinishInit(success);
}

bool LocalSocialSdk::HasPendingInit() {
    return Social().pending;
}

int LocalSocialSdk::ActivationCount() {
    return Social().activations;
}

const std::vector<std::string>& LocalSocialSdk::Calls() {
    return Social().calls;
}

// Replaces the whole state: the outcome returns to FromSettings and a held handler is dropped
// without being called.
void LocalSocialSdk::ResetForTests() {
    Social() = SocialState{};
}

void LocalAnalyticsSdk::Initialize(const AnalyticsSdkSettings& settings) {
    AnalyticsState& s = Game();
    s.settings = settings;
    // Worked out before Record, because the recorded line reports the result.
    s.initialized = !settings.m_gameKey.empty() && !settings.m_secretKey.empty();
    Record(s.calls, "AnalyticsSdk.Initialize gameKey=" + settings.m_gameKey +
                        " secretKey=" + (settings.m_secretKey.empty() ? "missing" : "set") +
                        " build=" + settings.m_build + " initialized=" + Flag(s.initialized));
}

bool LocalAnalyticsSdk::IsInitialized() {
    return Game().initialized;
}

const AnalyticsSdkSettings& LocalAnalyticsSdk::Settings() {
    return Game().settings;
}

const std::vector<std::string>& LocalAnalyticsSdk::Calls() {
    return Game().calls;
}

void LocalAnalyticsSdk::ResetForTests() {
    Game() = AnalyticsState{};
}

} // namespace GVCore::Adapters
