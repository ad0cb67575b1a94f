// Facts about the running application: platform identity, data folder, frame rate, playing vs editing,
// version, asset unloading and runtime permissions. All of it is process-wide and settable, so that
// tests and tools can pose as another platform. Thread-safe.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Application {
public:
    // "Linux" unless set; tests pose as "Android".
    static std::string Platform();
    static void SetPlatform(std::string platform);
    static bool IsAndroid();

    // Where the game keeps its files. The app sets it from ResolveDataDir at start-up; until then it is
    // the default data folder ($XDG_DATA_HOME/vantage or ~/.local/share/vantage), not created.
    static std::filesystem::path PersistentDataPath();
    static void SetPersistentDataPath(std::filesystem::path path);

    // -1 (the platform's default) unless set.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    // True when the game runs; false while a tool (the level checker) looks at content without running it.
    static bool IsPlaying();
    static void SetPlaying(bool playing);

    // "1.0" unless set.
    static std::string Version();
    static void SetVersion(std::string version);

    // The languages the user prefers, most preferred first, as the system names them ("de_DE.UTF-8",
    // "pt-BR"). Unless set (the web page sets the browser's list), the environment's: the entries of
    // LANGUAGE (a colon-separated list) followed by the locale of LC_ALL, LC_MESSAGES or LANG; empty when
    // none is set or the locale is "C" or "POSIX".
    static std::vector<std::string> PreferredLanguages();
    static void SetPreferredLanguages(std::vector<std::string> languages);

    // Asks the resource layer to drop what nothing uses; counted so that tests can see the request.
    static void UnloadUnusedAssets();
    static int UnloadUnusedAssetsCount();

    // Runtime permissions. Off Android every permission counts as granted unless a test configured an
    // answer for it. On Android (or with a configured answer) a permission is granted once a request
    // was answered yes; a request is answered with the configured answer, yes when none is configured.
    static bool HasUserAuthorizedPermission(std::string_view permission);
    static void RequestUserPermission(std::string_view permission);
    static void SetPermissionAnswer(std::string_view permission, bool granted);
    static int RequestCount(std::string_view permission);

    // The platform's reduced-motion preference (the browser's on the web); false unless the front end
    // sets it. The game's reduce-motion setting starts from it.
    static bool PrefersReducedMotion();
    static void SetPrefersReducedMotion(bool reduce);

    // Fullscreen, where the front end offers it (it installs a handler): whether it can switch, whether
    // the game is fullscreen, and a request to switch (nothing without a handler).
    static void SetFullscreenHandler(std::function<bool()> isFullscreen, std::function<void(bool)> set);
    static bool CanSetFullscreen();
    static bool IsFullscreen();
    static void SetFullscreen(bool fullscreen);

    // The game asks for the screen to stay awake while a level is played; the front end's handler (the
    // browser's screen wake lock) gets each change. The last request is kept for a handler installed
    // later and for tests.
    static void SetScreenAwakeHandler(std::function<void(bool)> handler);
    static void KeepScreenAwake(bool awake);
    static bool ScreenAwakeRequested();

    // Back to the start-up defaults (tests).
    static void Reset();
};

} // namespace Engine
