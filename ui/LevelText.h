// The level label of the start and in-game screens.
#pragma once

#include <string>

namespace UI {

// "Level " and the 0-based level number plus one: level 0 reads "Level 1".
inline std::string LevelLabel(int loadedLevel) {
    return "Level " + std::to_string(loadedLevel + 1);
}

// The label of the level the game flow controller shows (see GameFlow::ShownLevel).
std::string LoadedLevelLabel();

} // namespace UI
