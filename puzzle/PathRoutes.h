// The level's routes, one per puzzle stage, in hierarchy order below this object. When it starts it
// collects them and registers itself with the game flow controller (the last set to start wins).
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <vector>

namespace Engine {
template <class T> class Fields;
}

class PathRoute;

class PathRoutes : public Engine::Component {
public:
    std::vector<Engine::Ref<PathRoute>> m_routes;

    const std::vector<Engine::Ref<PathRoute>>& Routes() const { return m_routes; }

    void OnStart() override;

    static void Describe(Engine::Fields<PathRoutes>& f);
};
