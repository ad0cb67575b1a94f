/*
 * Each helper asks for the current world anew and keeps no state of its own.
 */
#include "level/SceneHelper.h"

namespace GVGameplay {

bool SceneHelper::LoadSceneByName(const std::string& m_name, Engine::LoadSceneMode mode) {
    Engine::World& world = Engine::World::Current();
    if (!world.CanLoadScene(m_name))
        return false;
    // The world's own answer is returned, so the result can still be false after the check passes.
    return world.LoadScene(m_name, mode);
}

bool SceneHelper::IsSceneValid(const std::string& m_name) {
    return Engine::World::Current().CanLoadScene(m_name);
}

bool SceneHelper::UnloadScene(const std::string& m_name) {
    Engine::World& world = Engine::World::Current();
    if (!world.FindScene(m_name))
        return false;
    return world.UnloadSceneAsync(m_name);
}

void SceneHelper::ReloadScene() {
    Engine::World& world = Engine::World::Current();
    // Skips the CanLoadScene check and drops the result.
    world.LoadScene(world.ActiveScene().Name(), Engine::LoadSceneMode::Single);
}

} // namespace GVGameplay
