/*
 * Registers the UI's component types and one asset type with the engine's global type registry,
 * pairing each C++ type with a string name. The one function keeps no state of its own; its whole
 * effect is on the shared registry.
 */
#include "ui/UiTypes.h"

#include "engine/assets/Fields.h"
#include "ui/AboutScreen.h"
#include "ui/GameOverScreen.h"
#include "ui/GameScreen.h"
#include "ui/KeyboardControl.h"
#include "ui/LevelCompleteScreen.h"
#include "ui/LevelSelectScreen.h"
#include "ui/Localization.h"
#include "ui/PauseScreen.h"
#include "ui/Screen.h"
#include "ui/ScreenManager.h"
#include "ui/SettingsScreen.h"
#include "ui/StartScreen.h"
#include "ui/UIAnimator.h"

namespace Vantage {

void RegisterUiTypes() {
    auto& registry = Engine::TypeRegistry::Global();
    // The names are literals written separately from the C++ types, so renaming a class leaves its
    // registered name unchanged. Dots stand where C++ has double colons, as in UI.Screen for
    // UI::Screen.
    registry.RegisterComponent<GVCore::UI::UIAnimator>("GVCore.UI.UIAnimator");
    registry.RegisterComponent<UI::Screen>("UI.Screen");
    registry.RegisterComponent<UI::ScreenManager>("UI.ScreenManager");
    registry.RegisterComponent<StartScreen>("StartScreen");
    registry.RegisterComponent<GameScreen>("GameScreen");
    registry.RegisterComponent<LevelCompleteScreen>("LevelCompleteScreen");
    registry.RegisterComponent<GameOverScreen>("GameOverScreen");
    registry.RegisterComponent<LevelSelectScreen>("LevelSelectScreen");
    registry.RegisterComponent<LevelCell>("LevelCell");
    registry.RegisterComponent<PauseScreen>("PauseScreen");
    registry.RegisterComponent<SettingsScreen>("SettingsScreen");
    registry.RegisterComponent<AboutScreen>("AboutScreen");
    registry.RegisterComponent<KeyboardControl>("KeyboardControl");
    registry.RegisterComponent<UI::LocalizedText>("UI.LocalizedText");
    registry.RegisterAsset<UI::StringTable>("UI.StringTable");
}

} // namespace Vantage
