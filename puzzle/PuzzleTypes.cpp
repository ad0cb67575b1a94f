/*
 * Makes the puzzle's components and palette assets known to the engine by entering each class in
 * the single global type registry under a string name.
 */
#include "puzzle/PuzzleTypes.h"

#include "engine/assets/Fields.h"
#include "puzzle/Cube.h"
#include "puzzle/Navigator.h"
#include "puzzle/PathPoint.h"
#include "puzzle/PathRoute.h"
#include "puzzle/PathRoutes.h"
#include "puzzle/PlayerRotator.h"
#include "puzzle/ProjectPaletteManager.h"
#include "puzzle/Recolour.h"
#include "puzzle/SimplePaletteManager.h"
#include "puzzle/SnapToGrid.h"
#include "puzzle/StageCamera.h"

namespace Vantage {

void RegisterPuzzleTypes() {
    auto& registry = Engine::TypeRegistry::Global();
    registry.RegisterComponent<PlayerRotator>("PlayerRotator");
    registry.RegisterComponent<StageCamera>("StageCamera");
    registry.RegisterComponent<PathPoint>("PathPoint");
    registry.RegisterComponent<PathRoute>("PathRoute");
    registry.RegisterComponent<PathRoutes>("PathRoutes");
    registry.RegisterComponent<Navigator>("Navigator");
    registry.RegisterComponent<Cube>("Cube");
    registry.RegisterComponent<SnapToGrid>("SnapToGrid");
    registry.RegisterComponent<Recolour>("Recolour");
    // The name keeps its library prefix with a dot where C++ writes two colons; the project's
    // derived manager is registered separately below, under a plain name.
    registry.RegisterComponent<GVGameplay::SimplePaletteManager>("GVGameplay.SimplePaletteManager");
    registry.RegisterComponent<ProjectPaletteManager>("ProjectPaletteManager");
    // Palettes derive from Engine::Asset and are not components on an object, so they go through
    // RegisterAsset.
    registry.RegisterAsset<GVGameplay::SimplePaletteScriptable>("GVGameplay.SimplePaletteScriptable");
    registry.RegisterAsset<ProjectPalette>("ProjectPalette");
}

} // namespace Vantage
