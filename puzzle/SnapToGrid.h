// Authoring aid for level pieces: while a level is being edited (not in the running game) it keeps the
// piece's world position on the level grid, whose step is SNAP_VALUE world units.
#pragma once

#include "engine/scene/Component.h"

namespace Engine {
template <class T> class Fields;
}

class SnapToGrid : public Engine::Component {
public:
    static constexpr float SNAP_VALUE = 1.0f;

    // Rounds the object's world position to the nearest grid point.
    void Snap();

    // Snaps every frame while editing; does nothing while the game runs.
    void OnUpdate() override;

    static void Describe(Engine::Fields<SnapToGrid>& f);
};
