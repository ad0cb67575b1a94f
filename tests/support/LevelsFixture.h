// Worlds over the shipped data files (assets/) with what chunk scenes expect around them, for the
// tests of the shipped levels, the level checker and the level generator.
#pragma once

#include "app/levels/LevelChecker.h"
#include "base/GameplayEvents.h"
#include "engine/platform/Application.h"
#include "game/GameManager.h"
#include "game/GameProgressManager.h"
#include "level/Chunks.h"
#include "level/ScenarioManager.h"
#include "puzzle/SimplePaletteManager.h"
#include "tests/support/Events.h"
#include "tests/support/Files.h"
#include "tests/support/WorldFixture.h"

#include <string>
#include <vector>

class PlayerRotator;

namespace TestSupport {

// The chunk scenes in the order the generator makes them: the thirty of the first list, the template
// chunk, levels 31 to 60 and the chunks of the top difficulty.
std::vector<std::string> ChunkSceneNames();

class LevelsFixture : public WorldFixture {
protected:
    // A world over the data files with an idle game flow controller with a canvas and a palette.
    Engine::World& MakeWorld(const std::string& assets = AssetsDir());
    // Takes the idle game flow controller out of the walk: the tests play the stages without a
    // character of the game's own (a snap would otherwise ask the controller to walk one).
    static void DetachGameFlow();
    // Loads `level` into a new world and starts the game without the game's own walk; returns once the
    // content rests at its start, ready for input.
    PlayerRotator& StartLevel(const std::string& level);
};

} // namespace TestSupport
