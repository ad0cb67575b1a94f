// Assets by name: scenes, templates and data assets under the assets folder.
//
// At start-up the database indexes the assets folder once:
//   scenes/**/NAME.scene.json      a scene, loaded by NAME ("J01", "Boot")
//   resources/PATH.prefab.json     a template, loaded by resource path ("Prefabs/Screens/StartScreen")
//   PATH.asset.json                a data asset, loaded by its path below the assets folder without the
//                                  extension ("palettes/Forest", "difficulty/Tutorial")
// Only names in the index load: a name is looked up, never joined onto a file path, so "../x" or
// "/etc/passwd" is simply not found. Files reached through links that lead outside the folder are not
// indexed.
#pragma once

#include "engine/assets/Fields.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Engine {

// A data asset: a described object loaded from an .asset.json file, shared by everything that names it.
class Asset : public Object {
public:
    const std::string& AssetPath() const { return m_assetPath; }

private:
    friend class AssetDatabase;
    std::string m_assetPath;
};

// A parsed scene or template file: its object list, checked for shape when loaded.
class Template : public Asset {
public:
    Template(std::string file, Json document);
    const std::string& File() const { return m_file; }
    const Json& Document() const { return *m_document; }

private:
    std::string m_file;
    std::shared_ptr<const Json> m_document; // held by pointer, so this header needs no JSON library
};

class AssetDatabase {
public:
    AssetDatabase() = default; // no folder: nothing indexed
    explicit AssetDatabase(const std::filesystem::path& root);

    const std::filesystem::path& Root() const { return m_root; }
    bool HasScene(std::string_view name) const { return m_scenes.count(std::string(name)) != 0; }
    bool HasAsset(std::string_view path) const {
        const std::string key(path);
        return m_assets.count(key) != 0 || m_assetCache.count(key) != 0;
    }
    bool HasTemplate(std::string_view path) const {
        const std::string key(path);
        return m_templates.count(key) != 0 || m_templateCache.count(key) != 0;
    }
    std::vector<std::string> SceneNames() const;
    std::vector<std::string> TemplatePaths() const;
    std::vector<std::string> AssetPaths() const;

    // The parsed scene file; throws DataError for an unknown name or a malformed file.
    std::shared_ptr<const Template> LoadScene(std::string_view name);
    // A template by resource path, or null when the index has none (logs nothing).
    std::shared_ptr<const Template> LoadTemplate(std::string_view path);
    // A data asset by path, cached; throws DataError when missing, malformed or not a T.
    template <class T> std::shared_ptr<T> Load(std::string_view path) {
        auto a = std::dynamic_pointer_cast<T>(LoadAsset(path));
        if (!a)
            throw DataError(std::string(path), "", 0, "type",
                            "the asset is not a " + QualifiedTypeName(typeid(T)));
        return a;
    }
    std::shared_ptr<Asset> LoadAsset(std::string_view path);
    // The parsed file of a data asset that is not loaded yet, without loading it (what it names, for a
    // look ahead); null when the asset is loaded already or made in code. Throws DataError for an
    // unknown path or a file that is not valid JSON.
    std::optional<Json> AssetDocument(std::string_view path) const;

    // Registers an asset made in code under a path (tests, built-in defaults).
    void Add(std::string path, std::shared_ptr<Asset> asset);
    // Registers a scene or template document made in code (tests).
    void AddSceneDocument(std::string name, Json document);
    void AddTemplateDocument(std::string path, Json document);

    // Data files nest a few levels (a curve's keys inside a field of a component of an object); a file
    // whose values nest deeper than this is refused while it is read, naming the object and the field.
    static constexpr int MAX_NESTING = 64;

    // A scene's objects nest a few levels (a screen, its panels, their widgets); a file whose chain of
    // parents is deeper than this is refused, naming the object: every object of a tree is activated,
    // moved and destroyed through its chain of parents.
    static constexpr long long MAX_HIERARCHY_DEPTH = 1000;

    // Reads a JSON file of the index with a clear error naming the file.
    static Json ReadJsonFile(const std::filesystem::path& file, const std::string& displayName);
    // Checks the shape of an object list (ids, names, parents, components, field names), in time linear in
    // its size. Throws DataError.
    static void ValidateDocument(const Json& doc, const std::string& file);

private:
    std::filesystem::path m_root;
    std::map<std::string, std::filesystem::path> m_scenes, m_templates, m_assets;
    std::map<std::string, std::shared_ptr<const Template>> m_sceneCache, m_templateCache;
    std::map<std::string, std::shared_ptr<Asset>> m_assetCache;
};

namespace detail {
// The asset a path value names, loaded through the context's database; fails for anything else.
std::shared_ptr<Asset> LoadAssetAt(const Json& j, const LoadContext& ctx);
} // namespace detail

// Codec of data-asset references: the asset's path, or null for none.
template <class T> struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static void Read(const Json& j, std::shared_ptr<T>& v, const LoadContext& ctx) {
        v.reset();
        if (detail::IsNull(j))
            return;
        v = std::dynamic_pointer_cast<T>(detail::LoadAssetAt(j, ctx));
        if (!v)
            ctx.Fail("asset " + detail::Quote(j) + " is not a " + QualifiedTypeName(typeid(T)));
    }
    static void Write(const std::shared_ptr<T>& v, Json& out, const SaveContext&) {
        if (!v)
            detail::WriteNull(out);
        else
            detail::WriteString(out, v->AssetPath());
    }
};

// Codec of template references (resource paths).
template <> struct FieldCodec<std::shared_ptr<const Template>> {
    static void Read(const Json& j, std::shared_ptr<const Template>& v, const LoadContext& ctx);
    static void Write(const std::shared_ptr<const Template>& v, Json& out, const SaveContext&);
};

} // namespace Engine
