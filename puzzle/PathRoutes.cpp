#include "puzzle/PathRoutes.h"

#include "engine/assets/Fields.h"
#include "engine/scene/GameObject.h"
#include "game/GameManager.h"
#include "puzzle/PathRoute.h"

void PathRoutes::Describe(Engine::Fields<PathRoutes>&) {
    // The routes come from the hierarchy when the set starts; nothing is authored on the set.
}

void PathRoutes::OnStart() {
    m_routes.clear();
    for (PathRoute* route : Owner().GetComponentsInChildren<PathRoute>(false))
        m_routes.emplace_back(route);
    GameManager::Instance()->SetRoutes(this);
}
