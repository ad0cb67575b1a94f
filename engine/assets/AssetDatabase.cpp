#include "engine/assets/AssetDatabase.h"
#include "engine/platform/ThreadLocal.h"

#include "engine/assets/Json.h"

#include "engine/platform/Files.h"
#include "engine/platform/QuitSignals.h"

#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace Engine {

Template::Template(std::string file, Json document)
    : m_file(std::move(file)), m_document(std::make_shared<const Json>(std::move(document))) {}

namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Assets being loaded right now, to refuse reference cycles between them.
VANTAGE_THREAD_LOCAL std::set<std::string> t_loading;

// One step of the way from the top of a document to a value: a member name or a list index.
struct PathStep {
    std::string key;
    size_t index = 0;
    bool isIndex = false;
};

// The steps from `from` on as "name[2].inner", at most three of them ("..." for the rest).
std::string JoinPath(const std::vector<PathStep>& path, size_t from) {
    constexpr size_t SHOWN = 3;
    std::string out;
    for (size_t i = from; i < path.size(); ++i) {
        if (i == from + SHOWN) {
            out += "...";
            break;
        }
        if (path[i].isIndex)
            out += "[" + std::to_string(path[i].index) + "]";
        else
            out += (out.empty() ? "" : ".") + path[i].key;
    }
    return out;
}

// What stands in the text for a container that nests too deep (JSON text with this string in it is
// refused as too deep as well; no data file has a reason to hold it).
constexpr std::string_view CUT_MARK = "\"\\u0000vantage: nested too deep\\u0000\"";

// Finds the first value of the document that the reader cut off for nesting too deep (it stands there
// as the cut mark). The walk goes no deeper than the reader kept.
bool FindCut(const Json& j, std::vector<PathStep>& path) {
    static const std::string mark = Json::parse(CUT_MARK).get<std::string>();
    if (j.is_string() && j.get_ref<const std::string&>() == mark)
        return true;
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            path.push_back({it.key(), 0, false});
            if (FindCut(*it, path))
                return true;
            path.pop_back();
        }
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) {
            path.push_back({"", i, true});
            if (FindCut(j[i], path))
                return true;
            path.pop_back();
        }
    }
    return false;
}

// The error for a value nested too deep, with the object and field named the way the loader names them
// ("Camera.m_depth" for a component's field, "Material.m_color" for an asset's).
[[noreturn]] void FailNesting(const Json& doc, const std::string& displayName) {
    std::vector<PathStep> path;
    FindCut(doc, path);
    const std::string what =
        "a value is nested more than " + std::to_string(AssetDatabase::MAX_NESTING) + " levels deep";
    auto stringAt = [](const Json& o, const char* key) {
        auto it = o.find(key);
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    auto typedField = [&](const Json& owner, size_t fieldStep) {
        const std::string type = stringAt(owner, "type");
        return (type.empty() ? "" : type + ".") + path[fieldStep].key;
    };
    if (path.size() >= 2 && !path[0].isIndex && path[0].key == "objects" && path[1].isIndex) {
        const Json& o = doc["objects"][path[1].index];
        std::string name = "objects[" + std::to_string(path[1].index) + "]";
        long long id = 0;
        if (o.is_object()) {
            if (!stringAt(o, "name").empty())
                name = stringAt(o, "name");
            if (o.contains("id") && o["id"].is_number_integer())
                id = o["id"].get<long long>();
        }
        // objects[i].components[c].fields.NAME...
        if (path.size() >= 6 && path[2].key == "components" && path[3].isIndex && path[4].key == "fields")
            throw DataError(displayName, name, id, typedField(o["components"][path[3].index], 5), what);
        throw DataError(displayName, name, id, JoinPath(path, 2), what);
    }
    // An asset file: fields.NAME...
    if (path.size() >= 2 && path[0].key == "fields" && !path[1].isIndex)
        throw DataError(displayName, "", 0, typedField(doc, 1), what);
    throw DataError(displayName, "", 0, JoinPath(path, 0), what);
}

} // namespace

AssetDatabase::AssetDatabase(const fs::path& root) {
    std::error_code ec;
    m_root = fs::canonical(root, ec);
    if (ec || !fs::is_directory(m_root))
        throw std::runtime_error("assets folder '" + root.string() + "' does not exist or is not a folder");
    for (auto it =
             fs::recursive_directory_iterator(m_root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        if (!it->is_regular_file())
            continue;
        // The walk starts at the canonical root and follows no folder links, so only a file that is a
        // link itself can lead elsewhere: the others are their own canonical path (asking the file
        // system for each costs a call per path component, slow where files go through JavaScript).
        fs::path real = it->is_symlink() ? fs::canonical(it->path(), ec) : it->path();
        if (ec || !Files::IsInside(m_root, real))
            continue; // a link leading outside the assets folder
        // Both are canonical: the lexical answer is relative()'s, without asking the file system again.
        const std::string rel = real.lexically_relative(m_root).generic_string();
        const std::string name = it->path().filename().string();
        if (EndsWith(name, ".scene.json")) {
            std::string scene = name.substr(0, name.size() - std::string(".scene.json").size());
            if (m_scenes.count(scene))
                throw std::runtime_error("two scene files are named '" + scene +
                                         "': " + m_scenes[scene].string() + " and " + real.string());
            m_scenes[scene] = real;
        } else if (EndsWith(rel, ".prefab.json") && rel.rfind("resources/", 0) == 0) {
            std::string path = rel.substr(std::string("resources/").size());
            path = path.substr(0, path.size() - std::string(".prefab.json").size());
            m_templates[path] = real;
        } else if (EndsWith(rel, ".asset.json")) {
            m_assets[rel.substr(0, rel.size() - std::string(".asset.json").size())] = real;
        }
    }
}

std::vector<std::string> AssetDatabase::SceneNames() const {
    std::vector<std::string> out;
    for (auto& [k, _] : m_scenes)
        out.push_back(k);
    for (auto& [k, _] : m_sceneCache)
        if (!m_scenes.count(k))
            out.push_back(k);
    return out;
}

std::vector<std::string> AssetDatabase::TemplatePaths() const {
    std::vector<std::string> out;
    for (auto& [k, _] : m_templates)
        out.push_back(k);
    return out;
}

std::vector<std::string> AssetDatabase::AssetPaths() const {
    std::vector<std::string> out;
    for (auto& [k, _] : m_assets)
        out.push_back(k);
    return out;
}

namespace {

// Reading a big file takes a while: a quit signal cuts it short (within a megabyte of text).
constexpr size_t QUIT_CHECK_BYTES = size_t{1} << 20;

void CheckQuit(size_t offset, const std::string& displayName) {
    if (Engine::QuitSignals::Received() != 0)
        throw DataError(displayName, "", 0, "",
                        "was not read to its end: the game is quitting (stopped at byte " +
                            std::to_string(offset) + ")");
}

// The characters of a text for the JSON parser, which stops when a quit signal has come.
struct QuitCheckedChars {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at;
    const std::string* name = nullptr;
    const char* start = at;

    const char& operator*() const { return *at; }
    QuitCheckedChars& operator++() {
        ++at;
        if (static_cast<size_t>(at - start) % QUIT_CHECK_BYTES == 0)
            CheckQuit(static_cast<size_t>(at - start), name ? *name : std::string());
        return *this;
    }
    QuitCheckedChars operator++(int) {
        QuitCheckedChars before = *this;
        ++*this;
        return before;
    }
    bool operator==(const QuitCheckedChars& other) const { return at == other.at; }
    bool operator!=(const QuitCheckedChars& other) const { return at != other.at; }
};

// Replaces each container that sits MAX_NESTING containers deep and holds anything by the cut mark;
// true when there was one. Strings are skipped as JSON writes them; text that is not JSON is left for
// the parser to refuse.
bool CutTooDeep(std::string& text, const std::string& displayName) {
    std::string out;
    bool cut = false;
    size_t depth = 0;
    size_t copiedTo = 0;
    size_t cutStart = std::string::npos;
    bool holds = false;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i % QUIT_CHECK_BYTES == 0)
            CheckQuit(i, displayName);
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        const bool opens = c == '{' || c == '[';
        const bool closes = c == '}' || c == ']';
        if (cutStart != std::string::npos && depth > static_cast<size_t>(AssetDatabase::MAX_NESTING) &&
            !(closes && depth == static_cast<size_t>(AssetDatabase::MAX_NESTING) + 1) && c != ' ' &&
            c != '\n' && c != '\r' && c != '\t')
            holds = true;
        if (c == '"') {
            inString = true;
        } else if (opens) {
            if (depth == static_cast<size_t>(AssetDatabase::MAX_NESTING)) {
                cutStart = i;
                holds = false;
            }
            ++depth;
        } else if (closes && depth > 0) {
            --depth;
            if (depth == static_cast<size_t>(AssetDatabase::MAX_NESTING) && cutStart != std::string::npos) {
                if (holds) {
                    out.append(text, copiedTo, cutStart - copiedTo);
                    out.append(CUT_MARK);
                    copiedTo = i + 1;
                    cut = true;
                }
                cutStart = std::string::npos;
            }
        }
    }
    if (!cut)
        return false;
    out.append(text, copiedTo, std::string::npos);
    text = std::move(out);
    return true;
}

} // namespace

Json AssetDatabase::ReadJsonFile(const fs::path& file, const std::string& displayName) {
    std::optional<std::string> read = Files::ReadAllText(file);
    if (!read)
        throw DataError(displayName, "", 0, "", "cannot be read");
    std::string& text = *read;
    try {
        // Values deeper than MAX_NESTING are not built: a container at that depth with anything inside
        // is replaced by the cut mark before parsing. One pass over the text, so that loading stays
        // linear in the file's size however it is laid out.
        const bool cut = CutTooDeep(text, displayName);
        Json doc = Json::parse(QuitCheckedChars{text.data(), &displayName},
                               QuitCheckedChars{text.data() + text.size(), &displayName});
        if (cut)
            FailNesting(doc, displayName);
        return doc;
    } catch (const nlohmann::json::exception& e) {
        // Not only syntax errors: a number too large for a double (1e999) is refused as out of range.
        throw DataError(displayName, "", 0, "", std::string("is not valid JSON: ") + e.what());
    }
}

void AssetDatabase::ValidateDocument(const Json& doc, const std::string& file) {
    auto fail = [&](const std::string& obj, long long id, const std::string& field, const std::string& what) {
        throw DataError(file, obj, id, field, what);
    };
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        fail("", 0, "objects", "the file must be an object with a list \"objects\"");
    static const std::set<std::string> objectKeys{"id",       "name",     "active", "parent",    "tag",
                                                  "position", "rotation", "scale",  "components"};
    static const std::set<std::string> componentKeys{"type", "enabled", "fields"};
    // By id, and the ids in file order (the order in which problems are reported).
    std::unordered_map<long long, long long> parentOf;
    std::unordered_map<long long, std::string> names;
    std::vector<long long> ids;
    size_t index = 0;
    for (const Json& o : doc["objects"]) {
        const std::string where = "objects[" + std::to_string(index++) + "]";
        if (!o.is_object())
            fail(where, 0, "", "each object must be a JSON object");
        std::string name = o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>() : where;
        if (!o.contains("id") || !o["id"].is_number_integer() || o["id"].get<long long>() <= 0)
            fail(name, 0, "id", "each object needs a positive integer id");
        long long id = o["id"].get<long long>();
        if (names.count(id))
            fail(name, id, "id", "the id is used twice");
        names[id] = name;
        ids.push_back(id);
        for (auto& [k, v] : o.items()) {
            if (!objectKeys.count(k))
                fail(name, id, k, "unknown member");
            (void)v;
        }
        if (o.contains("name") && !o["name"].is_string())
            fail(name, id, "name", "expected a string");
        if (o.contains("tag") && !o["tag"].is_string())
            fail(name, id, "tag", "expected a string");
        if (o.contains("active") && !o["active"].is_boolean())
            fail(name, id, "active", "expected true or false");
        if (o.contains("parent") && !o["parent"].is_number_integer())
            fail(name, id, "parent", "expected an object id or 0");
        parentOf[id] = o.value("parent", 0LL);
        if (o.contains("components")) {
            if (!o["components"].is_array())
                fail(name, id, "components", "expected a list");
            size_t ci = 0;
            for (const Json& c : o["components"]) {
                const std::string field = "components[" + std::to_string(ci++) + "]";
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    fail(name, id, field, "each component needs a \"type\" name");
                for (auto& [k, v] : c.items()) {
                    if (!componentKeys.count(k))
                        fail(name, id, field + "." + k, "unknown member");
                    (void)v;
                }
                const TypeInfo* info = TypeRegistry::Global().Find(c["type"].get<std::string>());
                if (!info || info->kind != TypeKind::Component)
                    fail(name, id, field, "unknown component type '" + c["type"].get<std::string>() + "'");
                if (c.contains("enabled") && !c["enabled"].is_boolean())
                    fail(name, id, field + ".enabled", "expected true or false");
                if (c.contains("fields")) {
                    if (!c["fields"].is_object())
                        fail(name, id, field + ".fields", "expected an object");
                    for (auto& [k, v] : c["fields"].items()) {
                        if (!info->FindField(k))
                            fail(name, id, info->name + "." + k,
                                 "component '" + info->name + "' has no such field");
                        (void)v;
                    }
                }
            }
        }
    }
    for (long long id : ids)
        if (const long long parent = parentOf[id]; parent != 0 && !names.count(parent))
            fail(names[id], id, "parent", "references missing object " + std::to_string(parent));
    // Cycles and depth, in time linear in the object count: each chain is walked up until it reaches a
    // root, an object whose depth is known, or an object of this same walk (a cycle). Every object walked
    // then has its depth, so no object is walked twice however long the chains are.
    constexpr long long ON_WALK = -1;
    std::unordered_map<long long, long long> depthOf; // 1 for a root
    depthOf.reserve(parentOf.size());
    std::vector<long long> walk;
    for (long long id : ids) {
        walk.clear();
        long long above = 0; // the depth of the object the walk stopped below
        for (long long at = id; at != 0;) {
            auto [it, fresh] = depthOf.try_emplace(at, ON_WALK);
            if (!fresh) {
                if (it->second == ON_WALK)
                    fail(names[id], id, "parent", "the parents form a cycle");
                above = it->second;
                break;
            }
            walk.push_back(at);
            if (static_cast<long long>(walk.size()) > MAX_HIERARCHY_DEPTH)
                break; // too deep already: no need to walk on
            at = parentOf[at];
        }
        for (size_t k = walk.size(); k-- > 0;)
            depthOf[walk[k]] = above + static_cast<long long>(walk.size() - k);
        if (depthOf[id] > MAX_HIERARCHY_DEPTH)
            fail(names[id], id, "parent",
                 "the chain of parents is more than " + std::to_string(MAX_HIERARCHY_DEPTH) +
                     " objects deep");
    }
}

std::shared_ptr<const Template> AssetDatabase::LoadScene(std::string_view name) {
    const std::string key(name);
    if (auto it = m_sceneCache.find(key); it != m_sceneCache.end())
        return it->second;
    auto it = m_scenes.find(key);
    if (it == m_scenes.end())
        throw DataError(key, "", 0, "", "no such scene");
    const std::string display = it->second.lexically_relative(m_root).generic_string();
    Json doc = ReadJsonFile(it->second, display);
    ValidateDocument(doc, display);
    auto t = std::make_shared<Template>(display, std::move(doc));
    m_sceneCache[key] = t;
    return t;
}

std::shared_ptr<const Template> AssetDatabase::LoadTemplate(std::string_view path) {
    const std::string key(path);
    if (auto it = m_templateCache.find(key); it != m_templateCache.end())
        return it->second;
    auto it = m_templates.find(key);
    if (it == m_templates.end())
        return nullptr;
    const std::string display = it->second.lexically_relative(m_root).generic_string();
    Json doc = ReadJsonFile(it->second, display);
    ValidateDocument(doc, display);
    size_t roots = 0;
    for (auto& o : doc["objects"])
        roots += o.value("parent", 0LL) == 0 ? 1 : 0;
    if (roots != 1)
        throw DataError(display, "", 0, "objects",
                        "a template must have exactly one root object, not " + std::to_string(roots));
    auto t = std::make_shared<Template>(display, std::move(doc));
    const_cast<Template&>(*t).m_assetPath = key;
    m_templateCache[key] = t;
    return t;
}

std::shared_ptr<Asset> AssetDatabase::LoadAsset(std::string_view path) {
    const std::string key(path);
    if (auto it = m_assetCache.find(key); it != m_assetCache.end())
        return it->second;
    auto it = m_assets.find(key);
    if (it == m_assets.end())
        throw DataError(key, "", 0, "", "no such asset");
    const std::string display = it->second.lexically_relative(m_root).generic_string();
    if (t_loading.count(key))
        throw DataError(display, "", 0, "", "assets refer to each other in a cycle");
    t_loading.insert(key);
    struct Unmark {
        std::string k;
        ~Unmark() { t_loading.erase(k); }
    } unmark{key};

    Json doc = ReadJsonFile(it->second, display);
    if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string())
        throw DataError(display, "", 0, "type", "an asset file must be an object with a \"type\" name");
    for (auto& [k, v] : doc.items()) {
        if (k != "type" && k != "fields")
            throw DataError(display, "", 0, k, "unknown member");
        (void)v;
    }
    const std::string type = doc["type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::Global().Find(type);
    if (!info || info->kind != TypeKind::Asset || !info->create)
        throw DataError(display, "", 0, "type", "unknown asset type '" + type + "'");
    std::unique_ptr<Object> made = info->create();
    std::shared_ptr<Asset> asset(static_cast<Asset*>(made.release()));
    LoadContext ctx;
    ctx.file = display;
    ctx.assets = this;
    if (doc.contains("fields")) {
        if (!doc["fields"].is_object())
            throw DataError(display, "", 0, "fields", "expected an object");
        void* target = info->fromObject(asset.get());
        for (auto& [name, value] : doc["fields"].items()) {
            ctx.field = type + "." + name;
            const FieldInfo* fi = info->FindField(name);
            if (!fi)
                ctx.Fail("asset type '" + type + "' has no such field");
            fi->read(target, value, ctx);
        }
    }
    asset->m_assetPath = key;
    m_assetCache[key] = asset;
    return asset;
}

std::optional<Json> AssetDatabase::AssetDocument(std::string_view path) const {
    const std::string key(path);
    if (m_assetCache.count(key) != 0)
        return std::nullopt;
    auto it = m_assets.find(key);
    if (it == m_assets.end())
        throw DataError(key, "", 0, "", "no such asset");
    return ReadJsonFile(it->second, it->second.lexically_relative(m_root).generic_string());
}

void AssetDatabase::Add(std::string path, std::shared_ptr<Asset> asset) {
    asset->m_assetPath = path;
    m_assets.erase(path);
    m_assetCache[std::move(path)] = std::move(asset);
}

void AssetDatabase::AddSceneDocument(std::string name, Json document) {
    ValidateDocument(document, name);
    m_sceneCache[name] = std::make_shared<Template>(name, std::move(document));
    m_scenes[name] = fs::path();
}

void AssetDatabase::AddTemplateDocument(std::string path, Json document) {
    ValidateDocument(document, path);
    auto t = std::make_shared<Template>(path, std::move(document));
    const_cast<Template&>(*t).m_assetPath = path;
    m_templateCache[path] = t;
    m_templates[path] = fs::path();
}

void FieldCodec<std::shared_ptr<const Template>>::Read(const Json& j, std::shared_ptr<const Template>& v,
                                                       const LoadContext& ctx) {
    v.reset();
    if (j.is_null())
        return;
    if (!j.is_string())
        detail::FailType(ctx, "a resource path", j);
    if (!ctx.assets)
        ctx.Fail("no asset database");
    try {
        v = ctx.assets->LoadTemplate(j.get<std::string>());
    } catch (const DataError& e) {
        ctx.Fail(std::string("cannot load template: ") + e.what());
    }
    if (!v)
        ctx.Fail("no template " + detail::Quote(j));
}

void FieldCodec<std::shared_ptr<const Template>>::Write(const std::shared_ptr<const Template>& v, Json& out,
                                                        const SaveContext&) {
    if (!v)
        out = nullptr;
    else
        out = v->AssetPath();
}

std::shared_ptr<Asset> detail::LoadAssetAt(const Json& j, const LoadContext& ctx) {
    if (!j.is_string())
        detail::FailType(ctx, "an asset path", j);
    if (!ctx.assets)
        ctx.Fail("no asset database to load " + detail::Quote(j));
    try {
        return ctx.assets->LoadAsset(j.get<std::string>());
    } catch (const DataError& e) {
        ctx.Fail(std::string("cannot load asset: ") + e.what());
    }
}

} // namespace Engine
