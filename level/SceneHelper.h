// Small scene utilities of the gameplay library, over the current world's scene loading.
#pragma once

#include "engine/scene/World.h"

#include <string>

namespace GVGameplay {

class SceneHelper {
public:
    SceneHelper() = delete;

    // False, and nothing happens, when the asset index has no scene of that name; otherwise requests
    // the load in that mode (Single replaces the loaded scenes) and returns true.
    static bool LoadSceneByName(const std::string& m_name, Engine::LoadSceneMode mode);
    // True when a scene of that name can be loaded.
    static bool IsSceneValid(const std::string& m_name);
    // False when no loaded scene has that name; otherwise requests its asynchronous unload.
    static bool UnloadScene(const std::string& m_name);
    // Loads the active scene again by its name, in single mode.
    static void ReloadScene();
};

} // namespace GVGameplay
