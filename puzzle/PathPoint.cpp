/*
 * Registers a waypoint's authored fields and hides its marker at start.
 */
#include "puzzle/PathPoint.h"

#include "engine/assets/Fields.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "puzzle/Cube.h"

void PathPoint::Describe(Engine::Fields<PathPoint>& f) {
    f.Field("m_breakPoint", &PathPoint::m_breakPoint)
        .Field("m_parentCube", &PathPoint::m_parentCube)
        .Field("m_parentOffset", &PathPoint::m_parentOffset);
}

void PathPoint::OnStart() {
    m_meshRenderer = Owner().GetComponentInChildren<Engine::MeshRenderer>(false);
    // Only the renderer is disabled: the object stays active, so PathRoute, which collects active
    // objects, still finds it.
    if (Engine::MeshRenderer* marker = m_meshRenderer.Get())
        marker->SetEnabled(false);
}
