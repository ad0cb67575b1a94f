// The game's screen table: its screen identities and the resource paths of their templates. Push,
// replace and pop go to the screen stack (ScreenManager).
#pragma once

#include <array>
#include <string_view>

namespace UI {
class Screen;
}

class GameScreenManager {
public:
    // The game's own numbering, distinct from the identity tag UI::ScreenID.
    enum class ScreenID : int {
        NONE = 0,
        START_SCREEN = 1,
        GAMEPLAY_SCREEN = 2,
        LEVEL_COMPLETE = 3,
        GAME_OVER = 4,
        LEVEL_SELECT = 5,
        // Panels shown over another screen (PushOverlay).
        PAUSE = 6,
        SETTINGS = 7,
        ABOUT = 8,
    };

    // Resource paths by identity, used exactly as they stand.
    static constexpr std::array<std::string_view, 9> ScreenNames = {
        "NONE",
        "Prefabs/Screens/StartScreen",
        "Prefabs/Screens/GameScreen",
        "Prefabs/Screens/LevelCompleteScreen",
        "Prefabs/Screens/GameOverScreenn",
        "Prefabs/Screens/LevelSelectScreen",
        "Prefabs/Screens/PauseScreen",
        "Prefabs/Screens/SettingsScreen",
        "Prefabs/Screens/AboutScreen",
    };

    GameScreenManager() = delete;

    // Throws std::out_of_range for a value outside the table.
    static std::string_view GetScreenName(ScreenID screen);
    // The new screen.
    static UI::Screen* PushScreen(ScreenID screen, bool pushBehind);
    static UI::Screen* ReplaceScreen(ScreenID screen, bool pushBehind);
    static void PopScreen();
    // Over the top screen, which stays shown (ScreenManager::PushOverlay).
    static UI::Screen* PushOverlay(ScreenID screen);
    // The top screen, or null.
    static UI::Screen* CurrentScreen();
};
