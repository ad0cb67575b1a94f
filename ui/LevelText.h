// The level label of the start and in-game screens.
#pragma once

#include <string>

namespace Engine {
class Text;
}

namespace UI {

// The string table's key of the label: "Level {0}" in English.
constexpr const char* LEVEL_LABEL_KEY = "level.label";

// The label in the current language for a 0-based level number: level 0 reads "Level 1".
std::string LevelLabel(int loadedLevel);

// The label of the level the game flow controller shows (see GameFlow::ShownLevel).
std::string LoadedLevelLabel();
// Shows that label in `text`, kept in the player's language when it changes.
void ShowLoadedLevel(Engine::Text& text);

} // namespace UI
