// One waypoint of a route. A break point's outgoing segment is not walked: the character is moved
// straight to the next point.
#pragma once

#include "engine/math/Vec3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace Engine {
class MeshRenderer;
template <class T> class Fields;
} // namespace Engine

class Cube;

class PathPoint : public Engine::Component {
public:
    bool m_breakPoint = false;
    // Authoring data only: the cube the point sits on and the point's offset from it.
    Engine::Ref<Cube> m_parentCube;
    Engine::Vec3 m_parentOffset{0, 1, 0};
    // The marker mesh, found and hidden at start; none when the point has no marker.
    Engine::Ref<Engine::MeshRenderer> m_meshRenderer;

    bool IsBreakPoint() const { return m_breakPoint; }

    // Hides the waypoint marker (the first mesh renderer on the object or its active descendants). A
    // point without a marker is accepted as it is.
    void OnStart() override;

    static void Describe(Engine::Fields<PathPoint>& f);
};
