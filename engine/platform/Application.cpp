/*
 * Keeps the application's process-wide settings in one record that is built on first use and
 * guarded by one mutex. Accessors lock, then copy a value in or out, so callers get copies and not
 * references into the shared record. Front-end handlers are copied under the lock and called after
 * it is released. The environment is consulted only for languages and the data folder, and only
 * while nothing has been set for them. A reset swaps the whole record for a fresh one.
 */
#include "engine/platform/Application.h"

#include "engine/platform/DataDir.h"
#include "engine/platform/StaticResets.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace Engine {

namespace {

// A default-constructed record is the start-up state and is what Reset assigns, so a new field
// needs only its initialiser here to take part in resets. The optionals separate "not set" from
// "set to nothing": an empty language list that was set is returned as it is, without asking the
// environment.
struct AppState {
    std::string platform = "Linux";
    std::optional<std::filesystem::path> dataPath;
    int targetFrameRate = -1;
    bool playing = true;
    std::string version = "1.0";
    int unloadCount = 0;
    // A missing entry differs from a false one: missing means no answer was configured, and a
    // request then counts as a yes.
    std::map<std::string, bool, std::less<>> answers;
    std::map<std::string, int, std::less<>> requests;
    std::set<std::string, std::less<>> granted;
    bool reducedMotion = false;
    std::function<bool()> isFullscreen;
    std::function<void(bool)> setFullscreen;
    std::function<void(bool)> screenAwake;
    bool awake = false;
    std::optional<std::vector<std::string>> languages;
};

// Not recursive: code holding it must not call another locking method of this class. IsAndroid
// takes no lock of its own because Platform does.
std::mutex s_mutex;

// Call only with s_mutex held. The first call also registers Reset, once; since that happens under
// the lock, and Reset takes the same lock, registration must not run Reset on the spot.
AppState& State() {
    static AppState s_state;
    [[maybe_unused]] static const bool registered = (StaticResets::Register(&Application::Reset), true);
    return s_state;
}

} // namespace

std::string Application::Platform() {
    std::lock_guard lock(s_mutex);
    return State().platform;
}

void Application::SetPlatform(std::string platform) {
    std::lock_guard lock(s_mutex);
    State().platform = std::move(platform);
}

bool Application::IsAndroid() {
    return Platform() == "Android";
}

std::vector<std::string> Application::PreferredLanguages() {
    {
        std::lock_guard lock(s_mutex);
        if (State().languages)
            return *State().languages;
    }
    std::string locale;
    // The first variable that is set and not empty wins; an empty LC_ALL falls through to
    // LC_MESSAGES, then LANG.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v != nullptr && *v != '\0') {
            locale = v;
            break;
        }
    }
    // Under the C locale the system asks for no language, and LANGUAGE is not consulted either.
    const std::string name = locale.substr(0, locale.find_first_of(".@"));
    // The encoding and modifier are already cut off here, so "C.UTF-8" counts as "C" and gives an
    // empty list.
    if (name.empty() || name == "C" || name == "POSIX")
        return {};
    std::vector<std::string> out;
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string_view rest(list);
        // Splits at colons and skips empty entries. LANGUAGE "de::en" with LANG "de_DE.UTF-8"
        // gives "de", "en", "de_DE.UTF-8".
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            if (colon != 0)
                out.emplace_back(rest.substr(0, colon));
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
    }
    // The locale goes in whole, encoding included, and last, as the fallback after LANGUAGE.
    // Duplicates are not removed.
    out.push_back(locale);
    return out;
}

void Application::SetPreferredLanguages(std::vector<std::string> languages) {
    std::lock_guard lock(s_mutex);
    State().languages = std::move(languages);
}

std::filesystem::path Application::PersistentDataPath() {
    {
        std::lock_guard lock(s_mutex);
        if (State().dataPath) {
            return *State().dataPath;
        }
    }
    // Worked out afresh on each call and not stored, so a later change to the environment shows.
    // The path is empty when neither variable gives an absolute folder.
    return DefaultDataDir();
}

void Application::SetPersistentDataPath(std::filesystem::path path) {
    std::lock_guard lock(s_mutex);
    State().dataPath = std::move(path);
}

int Application::TargetFrameRate() {
    std::lock_guard lock(s_mutex);
    return State().targetFrameRate;
}

void Application::SetTargetFrameRate(int framesPerSecond) {
    std::lock_guard lock(s_mutex);
    State().targetFrameRate = framesPerSecond;
}

bool Application::IsPlaying() {
    std::lock_guard lock(s_mutex);
    return State().playing;
}

void Application::SetPlaying(bool playing) {
    std::lock_guard lock(s_mutex);
    State().playing = playing;
}

std::string Application::Version() {
    std::lock_guard lock(s_mutex);
    return State().version;
}

void Application::SetVersion(std::string version) {
    std::lock_guard lock(s_mutex);
    State().version = std::move(version);
}

void Application::UnloadUnusedAssets() {
    std::lock_guard lock(s_mutex);
    ++State().unloadCount;
}

int Application::UnloadUnusedAssetsCount() {
    std::lock_guard lock(s_mutex);
    return State().unloadCount;
}

bool Application::HasUserAuthorizedPermission(std::string_view permission) {
    std::lock_guard lock(s_mutex);
    const AppState& state = State();
    if (state.granted.find(permission) != state.granted.end()) {
        return true;
    }
    // Configuring an answer, even a yes, ends the automatic grant off Android: after
    // SetPermissionAnswer("camera", true) this is false until the permission is requested.
    return state.platform != "Android" && state.answers.find(permission) == state.answers.end();
}

// Counts the request and settles it at once, so HasUserAuthorizedPermission reflects the answer as
// soon as this returns.
void Application::RequestUserPermission(std::string_view permission) {
    std::lock_guard lock(s_mutex);
    AppState& state = State();
    auto count = state.requests.find(permission);
    if (count == state.requests.end()) {
        count = state.requests.emplace(std::string(permission), 0).first;
    }
    ++count->second;
    const auto answer = state.answers.find(permission);
    const bool yes = answer == state.answers.end() || answer->second;
    // A no also takes back an earlier grant, so the latest request decides.
    if (yes) {
        state.granted.emplace(permission);
    } else if (auto it = state.granted.find(permission); it != state.granted.end()) {
        state.granted.erase(it);
    }
}

// Affects later requests only: a permission already granted stays granted until it is requested
// again.
void Application::SetPermissionAnswer(std::string_view permission, bool granted) {
    std::lock_guard lock(s_mutex);
    State().answers.insert_or_assign(std::string(permission), granted);
}

int Application::RequestCount(std::string_view permission) {
    std::lock_guard lock(s_mutex);
    const AppState& state = State();
    const auto it = state.requests.find(permission);
    return it == state.requests.end() ? 0 : it->second;
}

bool Application::PrefersReducedMotion() {
    std::lock_guard lock(s_mutex);
    return State().reducedMotion;
}

void Application::SetPrefersReducedMotion(bool reduce) {
    std::lock_guard lock(s_mutex);
    State().reducedMotion = reduce;
}

// Both handlers change under one lock, so no other thread can pair an old one with a new one.
void Application::SetFullscreenHandler(std::function<bool()> isFullscreen, std::function<void(bool)> set) {
    std::lock_guard lock(s_mutex);
    State().isFullscreen = std::move(isFullscreen);
    State().setFullscreen = std::move(set);
}

bool Application::CanSetFullscreen() {
    std::lock_guard lock(s_mutex);
    return static_cast<bool>(State().setFullscreen);
}

bool Application::IsFullscreen() {
    std::function<bool()> ask;
    {
        std::lock_guard lock(s_mutex);
        ask = State().isFullscreen;
    }
    // The handler runs outside the lock: it may ask the application anything.
    return ask && ask();
}

void Application::SetFullscreen(bool fullscreen) {
    std::function<void(bool)> set;
    {
        std::lock_guard lock(s_mutex);
        set = State().setFullscreen;
    }
    // Called with the lock released, so the handler may use this class without deadlock.
    if (set)
        set(fullscreen);
}

void Application::SetScreenAwakeHandler(std::function<void(bool)> handler) {
    bool awake = false;
    {
        std::lock_guard lock(s_mutex);
        // Copied, not moved, because the same handler is called below.
        State().screenAwake = handler;
        awake = State().awake;
    }
    // A new handler is told the current wish at once, even when it is false, so one installed late
    // starts in step with the game.
    if (handler)
        handler(awake);
}

void Application::KeepScreenAwake(bool awake) {
    std::function<void(bool)> handler;
    {
        std::lock_guard lock(s_mutex);
        // Repeating the current wish ends here, so the handler hears changes only and callers may
        // ask every frame.
        if (State().awake == awake)
            return;
        State().awake = awake;
        handler = State().screenAwake;
    }
    if (handler)
        handler(awake);
}

bool Application::ScreenAwakeRequested() {
    std::lock_guard lock(s_mutex);
    return State().awake;
}

// Also drops the installed handlers, permission answers, grants and counts. The screen-awake
// handler is removed without a last call.
void Application::Reset() {
    std::lock_guard lock(s_mutex);
    State() = AppState{};
}

} // namespace Engine
