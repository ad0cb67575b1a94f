// Where a world's scenes come from and how objects are made from their descriptions. The world owns one
// and asks it for every scene load and copy; the asset layer defines it over the asset index and the
// scene builder (engine/assets/AssetScenes.cpp), so that the scene layer includes nothing above it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class AssetDatabase;
class GameObject;
class Scene;
class Template;
class World;

class SceneSource {
public:
    virtual ~SceneSource() = default;

    // The asset index the scenes are read from (empty when the world has no data files).
    virtual AssetDatabase& Assets() = 0;
    virtual bool HasScene(std::string_view name) const = 0;
    // Reads and checks a scene's file now, so that a malformed one is refused at once: DataError.
    virtual void CheckScene(std::string_view name) = 0;
    // Builds a scene's objects into `scene`: DataError when its file is malformed, and nothing is left.
    virtual void BuildScene(World& world, Scene& scene, std::string_view name) = 0;
    // The roots of a template built under `parent` (or as roots of `scene`).
    virtual GameObject* Instantiate(World& world, Scene& scene, const Template& tmpl, GameObject* parent) = 0;
    // A copy of a live object's tree through the described fields.
    virtual GameObject* Copy(World& world, const GameObject& original, GameObject* parent,
                             bool worldPositionStays) = 0;
};

// The source over the asset index in `assetsRoot` (empty: no data files). Defined by the asset layer.
std::unique_ptr<SceneSource> OpenSceneSource(const std::string& assetsRoot);

} // namespace Engine
