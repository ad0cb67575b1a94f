#include "puzzle/PathRoutes.h"

#include "base/GameFlow.h"
#include "engine/assets/Fields.h"
#include "engine/scene/GameObject.h"
#include "puzzle/PathRoute.h"

void PathRoutes::Describe(Engine::Fields<PathRoutes>&) {
    // The routes come from the hierarchy when the set starts; nothing is authored on the set.
}

void PathRoutes::OnStart() {
    m_routes.clear();
    for (PathRoute* route : Owner().GetComponentsInChildren<PathRoute>(false))
        m_routes.emplace_back(route);
    if (GameFlow* game = GameFlow::Required("PathRoutes '" + Owner().Name() +
                                            "': the level's routes are not handed over"))
        game->SetRoutes(this);
}
