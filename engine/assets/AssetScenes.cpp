// The world's scene source over the asset index: scene files read and checked by the asset database,
// built, instantiated and copied by the scene builder.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/scene/DataError.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneSource.h"
#include "engine/scene/World.h"

namespace Engine {

namespace {

// Owns the database and turns scene names and templates into live objects by handing parsed
// documents to SceneBuilder. For scenes, the load comes first, so an unknown name or a malformed
// file throws DataError before anything is built.
class AssetScenes final : public SceneSource {
public:
    // An empty root gives a database with nothing indexed, so nothing is read from disk.
    explicit AssetScenes(const std::string& root)
        : m_assets(root.empty() ? std::make_unique<AssetDatabase>() : std::make_unique<AssetDatabase>(root)) {
    }

    AssetDatabase& Assets() override { return *m_assets; }
    bool HasScene(std::string_view name) const override { return m_assets->HasScene(name); }
    // The loaded document is dropped: the call is made for the DataError it throws.
    void CheckScene(std::string_view name) override { m_assets->LoadScene(name); }
    void BuildScene(World& world, Scene& scene, std::string_view name) override {
        // Held for the whole call, so the parsed document stays alive while the builder reads it.
        const auto doc = m_assets->LoadScene(name);
        SceneBuilder::Build(world, scene, *doc, nullptr, nullptr);
    }
    GameObject* Instantiate(World& world, Scene& scene, const Template& tmpl, GameObject* parent) override {
        auto roots = SceneBuilder::Build(world, scene, tmpl, parent, nullptr);
        // The caller gets a single pointer, so a template with no root or several has no valid
        // answer.
        if (roots.size() != 1)
            throw DataError(tmpl.File(), "", 0, "objects", "a template must have exactly one root object");
        return roots.front();
    }
    GameObject* Copy(World& world, const GameObject& original, GameObject* parent,
                     bool worldPositionStays) override {
        return SceneBuilder::Copy(world, original, parent, worldPositionStays);
    }

private:
    std::unique_ptr<AssetDatabase> m_assets;
};

} // namespace

std::unique_ptr<SceneSource> OpenSceneSource(const std::string& assetsRoot) {
    return std::make_unique<AssetScenes>(assetsRoot);
}

} // namespace Engine
