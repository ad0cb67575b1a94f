/*
 * Converts between live object trees and JSON documents. Build makes the objects of a document,
 * links and fills them, hands them to the world and then runs their hooks; Snapshot writes a live
 * tree in the same shape, and Copy chains the two. Build's phases depend on their order, since
 * parents and references may name objects that stand later in the list. A LoadContext carries the
 * current file, object and field through the readers so that an error can name its place.
 */
#include "engine/assets/SceneBuilder.h"

#include "engine/assets/Json.h"
#include "engine/scene/World.h"

#include <map>
#include <set>

namespace Engine {

namespace {

// An absent key yields `def`. The field name is set just for the duration of the read, so that a
// failure inside the codec names this key and a later one does not.
Vec3 ReadVec3(const Json& obj, const char* key, Vec3 def, LoadContext& ctx) {
    auto it = obj.find(key);
    if (it == obj.end())
        return def;
    ctx.field = key;
    Vec3 v;
    FieldCodec<Vec3>::Read(*it, v, ctx);
    ctx.field.clear();
    return v;
}

} // namespace

std::vector<GameObject*> SceneBuilder::Build(World& world, Scene& scene, const Template& tmpl,
                                             GameObject* parent, std::vector<Object*>* externals) {
    const Json& doc = tmpl.Document();
    AssetDatabase::ValidateDocument(doc, tmpl.File());
    const Json& list = doc.at("objects");

    std::map<long long, GameObject*> byId;
    std::vector<std::pair<GameObject*, const Json*>> created;
    std::vector<std::function<void()>> fixups;
    // Runs parallel to `externals`: entry i is the token of external i, or null where that
    // external is null.
    std::vector<std::shared_ptr<LifeToken>> externalTokens;
    if (externals)
        for (Object* o : *externals)
            externalTokens.push_back(o ? o->Token() : nullptr);

    LoadContext ctx;
    ctx.file = tmpl.File();
    ctx.assets = &world.Assets();
    ctx.objectsById = &byId;
    ctx.externalObjects = externals;
    ctx.externalTokens = &externalTokens;
    ctx.fixups = &fixups;

    // Everything made here is released if any step fails.
    std::vector<std::unique_ptr<GameObject>> pending;
    try {
        // 1. Objects.
        for (const Json& o : list) {
            // A value of the wrong type makes the JSON library throw; the last handler of this
            // function turns that into a DataError with the object and field noted in ctx.
            long long id = o.at("id").get<long long>();
            auto obj = std::make_unique<GameObject>(world, o.value("name", std::string("GameObject")));
            ctx.objectName = obj->Name();
            ctx.objectId = id;
            obj->m_serial = ++world.m_nextSerial;
            obj->m_scene = &scene;
            obj->m_activeSelf = o.value("active", true);
            obj->m_tag = o.value("tag", std::string());
            obj->m_localPosition = ReadVec3(o, "position", Vec3::Zero(), ctx);
            if (o.contains("rotation")) {
                ctx.field = "rotation";
                Quat q;
                FieldCodec<Quat>::Read(o.at("rotation"), q, ctx);
                // The file may hold a quaternion that is not of unit length.
                obj->m_localRotation = q.Normalized();
                ctx.field.clear();
            }
            obj->m_localScale = ReadVec3(o, "scale", Vec3::One(), ctx);
            byId[id] = obj.get();
            // Keeps a pointer into the template's document, so the document must stay unchanged
            // until Build returns. The object's address also stays valid when its unique_ptr moves
            // into `pending` and later into the world.
            created.emplace_back(obj.get(), &o);
            pending.push_back(std::move(obj));
        }
        // 2. Parents, in file order so that siblings keep it.
        std::vector<GameObject*> roots;
        for (auto& [obj, o] : created) {
            long long pid = o->value("parent", 0LL);
            // Parent 0, or no parent key, marks a root of the document; Snapshot therefore numbers
            // its objects from 1.
            if (pid == 0) {
                roots.push_back(obj);
                continue;
            }
            GameObject* p = byId.at(pid);
            obj->m_parent = p;
            p->m_children.push_back(obj);
        }
        // 3. Components and fields.
        for (auto& [obj, o] : created) {
            ctx.objectName = obj->Name();
            ctx.objectId = o->at("id").get<long long>();
            if (!o->contains("components"))
                continue;
            const Json& comps = o->at("components");
            for (size_t ci = 0; ci < comps.size(); ++ci) {
                const Json& c = comps[ci];
                const std::string type = c.at("type").get<std::string>();
                ctx.field = "components[" + std::to_string(ci) + "]";
                const TypeInfo* info = TypeRegistry::Global().Find(type);
                if (!info || info->kind != TypeKind::Component || !info->create)
                    ctx.Fail("unknown component type '" + type + "'");
                std::unique_ptr<Object> made = info->create();
                auto* comp = dynamic_cast<Component*>(made.get());
                if (!comp)
                    ctx.Fail("type '" + type + "' is not a component");
                // Ownership passes from the Object pointer to a Component pointer, after the cast
                // has succeeded. Until the component is added to its object, `owned` frees it if a
                // field fails to read.
                made.release();
                std::unique_ptr<Component> owned(comp);
                comp->m_owner = obj;
                comp->m_enabled = c.value("enabled", true);
                if (c.contains("fields")) {
                    // The field readers work on an untyped pointer, which has to come from the
                    // type's own conversion and not from a plain cast of the component.
                    void* target = info->fromObject(comp);
                    for (auto& [name, value] : c.at("fields").items()) {
                        ctx.field = type + "." + name;
                        const FieldInfo* fi = info->FindField(name);
                        if (!fi)
                            ctx.Fail("component '" + type + "' has no field '" + name + "'");
                        fi->read(target, value, ctx);
                    }
                }
                ctx.field.clear();
                obj->m_components.push_back(std::move(owned));
            }
        }
        // 4. References.
        for (auto& f : fixups)
            f();

        // Wired: hand the objects to the world.
        for (auto& obj : pending)
            world.m_objects.push_back(std::move(obj));
        pending.clear();
        for (auto& [obj, o] : created)
            for (auto& c : obj->m_components)
                world.RegisterComponent(c.get());
        for (GameObject* r : roots) {
            if (parent) {
                r->m_parent = parent;
                // The scene of the parent wins over the `scene` argument; the loop after this one
                // gives it to the descendants too.
                r->m_scene = parent->m_scene;
                parent->m_children.push_back(r);
            } else {
                world.AddRoot(scene, r);
            }
        }
        if (parent && parent->m_scene != &scene)
            for (auto& [obj, o] : created)
                obj->m_scene = parent->m_scene;

        // 5. Hooks. One that throws fails the file like a malformed field, naming the object and the
        // component: what was built of it is taken down again, so the world holds nothing half made.
        std::vector<Ref<GameObject>> rootRefs(roots.begin(), roots.end());
        // Clears what an earlier failure may have left, so that a stale record is not blamed for
        // this one.
        world.m_failedHook.reset();
        try {
            for (auto& r : rootRefs)
                if (r && r->ActiveInHierarchy())
                    r->ActivateTree();
        } catch (const std::exception& e) {
            std::optional<World::FailedHook> failed = std::exchange(world.m_failedHook, std::nullopt);
            for (auto& r : rootRefs)
                if (r)
                    world.DestroyNow(r.Get());
            // A DataError thrown by a hook, for example from a Build that the hook started itself,
            // already names its own file and object and goes on unchanged.
            if (dynamic_cast<const DataError*>(&e))
                throw;
            // ctx still names the last object of step 3, which need not be the one that failed.
            ctx.field.clear();
            ctx.objectName.clear();
            ctx.objectId = 0;
            std::string what = std::string("creation failed: ") + e.what();
            if (failed) {
                ctx.objectName = failed->objectName;
                // The failed object may already be destroyed, so its address is compared but not
                // followed. An object that is not from this document leaves the id at 0.
                for (auto& [obj, o] : created)
                    if (obj == failed->object)
                        ctx.objectId = o->at("id").get<long long>();
                what = "component '" + failed->type + "' failed in its creation hook: " + e.what();
            }
            ctx.Fail(what);
        }
        return roots;
    } catch (const DataError&) {
        throw;
    } catch (const nlohmann::json::exception& e) {
        throw DataError(tmpl.File(), ctx.objectName, ctx.objectId, ctx.field, e.what());
    }
}

Json SceneBuilder::Snapshot(const GameObject& root, std::vector<Object*>* externals) {
    std::map<const GameObject*, long long> ids;
    std::vector<const GameObject*> order;
    root.VisitDepthFirst(true, [&](const GameObject& o) {
        // The right side is evaluated before the new entry is inserted, so the first object
        // visited gets 1, the second 2.
        ids[&o] = static_cast<long long>(ids.size()) + 1;
        order.push_back(&o);
        return true;
    });
    SaveContext save;
    // A target inside the tree is written by id, so in a copy it leads to the copied counterpart.
    // Any other target goes to `externals` and is written as its index there, the first as
    // {"external": 0}, or as null when the caller passed no list.
    save.writeReference = [&](const Object* target, Json& out) {
        if (auto* go = dynamic_cast<const GameObject*>(target)) {
            auto it = ids.find(go);
            if (it != ids.end()) {
                out = it->second;
                return;
            }
        } else if (auto* comp = dynamic_cast<const Component*>(target)) {
            auto it = ids.find(comp->OwnerPtr());
            if (it != ids.end()) {
                out = Json{{"id", it->second}, {"component", comp->TypeName()}};
                return;
            }
        }
        if (!externals) {
            out = nullptr;
            return;
        }
        externals->push_back(const_cast<Object*>(target));
        out = Json{{"external", externals->size() - 1}};
    };
    Json list = Json::array();
    for (const GameObject* o : order) {
        Json j;
        j["id"] = ids[o];
        j["name"] = o->Name();
        j["active"] = o->ActiveSelf();
        if (!o->Tag().empty())
            j["tag"] = o->Tag();
        // The snapshot's root is written without its live parent, so that Build treats it as a
        // root. Depth-first order has already numbered every other object's parent.
        j["parent"] = o == &root ? 0 : ids[o->Parent()];
        const Vec3 p = o->LocalPosition(), s = o->LocalScale();
        const Quat q = o->LocalRotation();
        j["position"] = {p.x, p.y, p.z};
        j["rotation"] = {q.x, q.y, q.z, q.w};
        j["scale"] = {s.x, s.y, s.z};
        Json comps = Json::array();
        for (auto& c : o->Components()) {
            if (!c->IsAlive())
                continue;
            // typeid on a reference to a polymorphic object gives its dynamic type, which is the
            // key for the registry.
            const Component& component = *c;
            const TypeInfo* info = TypeRegistry::Global().Find(std::type_index(typeid(component)));
            if (!info)
                throw std::logic_error("cannot copy '" + o->Name() + "': component type " + c->TypeName() +
                                       " is not registered");
            Json cj;
            cj["type"] = info->name;
            cj["enabled"] = c->Enabled();
            Json fields = Json::object();
            const void* src = info->fromObject(c.get());
            for (auto& f : info->fields)
                f.write(src, fields[f.name], save);
            cj["fields"] = std::move(fields);
            comps.push_back(std::move(cj));
        }
        j["components"] = std::move(comps);
        list.push_back(std::move(j));
    }
    return Json{{"objects", std::move(list)}};
}

GameObject* SceneBuilder::Copy(World& world, const GameObject& original, GameObject* parent,
                               bool worldPositionStays) {
    std::vector<Object*> externals;
    Json doc = Snapshot(original, &externals);
    // Entry 0 is the root, since the visit that fills the list starts there.
    doc["objects"][0]["name"] = original.Name() + " (copy)";
    if (worldPositionStays) {
        const Vec3 p = original.Position(), s = original.LossyScale();
        const Quat q = original.Rotation();
        doc["objects"][0]["position"] = {p.x, p.y, p.z};
        doc["objects"][0]["rotation"] = {q.x, q.y, q.z, q.w};
        doc["objects"][0]["scale"] = {s.x, s.y, s.z};
    }
    Template tmpl("copy of '" + original.Name() + "'", std::move(doc));
    Scene& scene = parent ? *parent->GetScene() : world.ActiveScene();
    // Snapshot writes exactly one object with parent 0, so there is one root to take. `externals`
    // has to outlive this call, because the document refers to it by index.
    auto roots = Build(world, scene, tmpl, parent, &externals);
    GameObject* copy = roots.front();
    // Without a parent the local values are the world values, and nothing is left to convert.
    if (worldPositionStays && parent) {
        // The document holds world values; express them under the parent.
        const Vec3 p = original.Position();
        const Quat q = original.Rotation();
        copy->SetPosition(p);
        copy->SetRotation(q);
    }
    return copy;
}

} // namespace Engine
