// One route: the waypoints on its own object and active descendants, in hierarchy order (a parent
// before its children, siblings in their order), collected when the route starts.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <vector>

namespace Engine {
template <class T> class Fields;
}

class PathPoint;

class PathRoute : public Engine::Component {
public:
    std::vector<Engine::Ref<PathPoint>> m_path;

    const std::vector<Engine::Ref<PathPoint>>& Path() const { return m_path; }

    void OnStart() override;

    static void Describe(Engine::Fields<PathRoute>& f);
};
