#include "puzzle/PathRoute.h"

#include "engine/assets/Fields.h"
#include "engine/scene/GameObject.h"
#include "puzzle/PathPoint.h"

void PathRoute::Describe(Engine::Fields<PathRoute>&) {
    // The waypoints come from the hierarchy when the route starts; nothing is authored on the route.
}

void PathRoute::OnStart() {
    m_path.clear();
    for (PathPoint* point : Owner().GetComponentsInChildren<PathPoint>(false))
        m_path.emplace_back(point);
}
