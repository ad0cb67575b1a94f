#include "level/Chunk.h"

#include "engine/scene/GameObject.h"
#include "level/ScenarioManager.h"

namespace GVGameplay {

void Chunk::OnCreate() {
    Owner().SetPosition(ScenarioManager::NextChunkPosition());
    // No generator while the application quits: nothing to register with.
    if (ScenarioManager* generator = ScenarioManager::Instance())
        generator->RegisterChunk(this);
}

} // namespace GVGameplay
