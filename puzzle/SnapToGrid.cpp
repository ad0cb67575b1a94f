/*
 * Rounds an object's position to the grid, on request or on every editing update.
 */
#include "puzzle/SnapToGrid.h"

#include "engine/assets/Fields.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"

#include <cmath>

void SnapToGrid::Describe(Engine::Fields<SnapToGrid>& f) {
    f.Method("Snap", &SnapToGrid::Snap);
}

void SnapToGrid::Snap() {
    const Engine::Vec3 p = Owner().Position();
    // Halves go away from zero: at a step of 1, 2.5 becomes 3 and -2.5 becomes -3.
    auto snap = [](float v) { return std::round(v / SNAP_VALUE) * SNAP_VALUE; };
    Owner().SetPosition(Engine::Vec3{snap(p.x), snap(p.y), snap(p.z)});
}

void SnapToGrid::OnUpdate() {
    if (Engine::Application::IsPlaying())
        return;
    Snap();
}
