#include "ui/LevelText.h"

#include "base/GameFlow.h"

namespace UI {

std::string LoadedLevelLabel() {
    GameFlow* game = GameFlow::Current();
    return LevelLabel(game ? game->ShownLevel() : -1);
}

} // namespace UI
