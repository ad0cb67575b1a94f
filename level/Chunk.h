// The root component of a chunk scene: when the scene arrives it moves itself to the generator's next
// placement position and registers, so the chunks of a level line up end to end in load order.
#pragma once

#include "engine/assets/Fields.h"
#include "engine/math/Vec3.h"
#include "engine/scene/Component.h"

namespace GVGameplay {

class Chunk : public Engine::Component {
public:
    // Offset from the chunk's position to the point where the next chunk begins.
    Engine::Vec3 EndPoint() const { return m_endPoint; }

    // 1. Move to ScenarioManager::NextChunkPosition(); 2. register with the generator.
    void OnCreate() override;

    static void Describe(Engine::Fields<Chunk>& f) {
        f.Field("m_endPoint", &Chunk::m_endPoint)
            .Field("m_helperLinesOffset", &Chunk::m_helperLinesOffset)
            .Field("m_drawGizmos", &Chunk::m_drawGizmos);
    }

    Engine::Vec3 m_endPoint{0, 0, 0};
    // Guide lines of the level editor; the game does not use them.
    Engine::Vec3 m_helperLinesOffset{0, 0, 0};
    bool m_drawGizmos = true;
};

} // namespace GVGameplay
