/*
 * Turns 0-based level numbers into the player's label, as a plain string or bound to a Text that
 * follows the language.
 */
#include "ui/LevelText.h"

#include "base/GameFlow.h"
#include "ui/Localization.h"

namespace UI {

namespace {
std::string LoadedLevelNumber() {
    GameFlow* game = GameFlow::Required("LevelText: the label shows level 0");
    // Widened before the + 1, so the largest int does not overflow. Without a game flow, -1 + 1
    // shows 0.
    return std::to_string(static_cast<long long>(game ? game->ShownLevel() : -1) + 1);
}
} // namespace

std::string LevelLabel(int loadedLevel) {
    return Localization::Text(LEVEL_LABEL_KEY, {std::to_string(static_cast<long long>(loadedLevel) + 1)});
}

std::string LoadedLevelLabel() {
    return Localization::Text(LEVEL_LABEL_KEY, {LoadedLevelNumber()});
}

void ShowLoadedLevel(Engine::Text& text) {
    Localization::SetLocalizedText(text, LEVEL_LABEL_KEY, {LoadedLevelNumber()});
}

} // namespace UI
