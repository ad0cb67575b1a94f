// Turns object lists (scene and template files, copies of live objects) into scene objects.
#pragma once

#include "engine/assets/AssetDatabase.h"

#include <vector>

namespace Engine {

class SceneBuilder {
public:
    // 1. Creates every object of the document (inactive to the world until wired), 2. parents them
    // (roots under `parent`, keeping their local layout, or as roots of `scene`), 3. adds components and
    // reads their fields, 4. wires references, 5. runs creation and enable hooks of the active objects,
    // roots in file order, depth first. A malformed document throws DataError and leaves nothing behind.
    static std::vector<GameObject*> Build(World& world, Scene& scene, const Template& doc, GameObject* parent,
                                          std::vector<Object*>* externals);
    // A copy of a live object's tree through the described fields.
    static GameObject* Copy(World& world, const GameObject& original, GameObject* parent,
                            bool worldPositionStays);
    // The document of a live object's tree (the copier and the state dump use it).
    static Json Snapshot(const GameObject& root, std::vector<Object*>* externals);
};

} // namespace Engine
