// Scene objects: a name, active flags, a place in a hierarchy, a transform and components.
//
// Transforms: local position, orientation and scale relative to the parent; world values are computed
// through the parents on demand. Euler angles are degrees with R = Ry(y) · Rx(x) · Rz(z), read back
// into [0, 360).
//
// Searches:
//   GetComponent<T>            own object, first component that is a T (derived types count).
//   GetComponents<T>           own object, all, in their order on the object.
//   GetComponentInChildren<T>  own object then descendants depth first (a parent before its children,
//                              siblings in order); inactive descendants only with includeInactive.
//   GetComponentInParent<T>    own object, then up through the parents.
#pragma once

#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"
#include "engine/scene/Component.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {

class Scene;
class World;

class GameObject final : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    World& GetWorld() const { return *m_world; }
    Scene* GetScene() const { return m_scene; }

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }

    // Active flags. Switching off is immediate: disable hooks run and routines end at once.
    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // Hierarchy. A new child is appended last. SetParent keeps the world position, orientation and
    // scale when worldPositionStays is true, else the local values. Parenting into a descendant or to
    // itself throws std::invalid_argument.
    GameObject* Parent() const { return m_parent; }
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    const std::vector<GameObject*>& Children() const { return m_children; }
    size_t ChildCount() const { return m_children.size(); }
    GameObject* GetChild(size_t index) const;           // throws std::out_of_range
    GameObject* FindChild(std::string_view name) const; // direct child by name, or null
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index); // clamped to the last place
    void SetAsLastSibling();
    void SetAsFirstSibling();
    GameObject* Root();
    bool IsChildOf(const GameObject* ancestor) const; // true for itself too

    // Transform, local.
    Vec3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(const Vec3& p) { m_localPosition = p; }
    Quat LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(const Quat& q);
    Vec3 LocalEulerAngles() const { return m_localRotation.EulerAngles(); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(Quat::Euler(e)); }
    Vec3 LocalScale() const { return m_localScale; }
    void SetLocalScale(const Vec3& s) { m_localScale = s; }

    // Transform, world.
    Vec3 Position() const;
    void SetPosition(const Vec3& p);
    Quat Rotation() const;
    void SetRotation(const Quat& q);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Vec3& e) { SetRotation(Quat::Euler(e)); }
    Vec3 LossyScale() const;
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    void LookAt(const Vec3& target, const Vec3& up = Vec3::Up());
    Mat4 LocalToWorldMatrix() const;
    Mat4 WorldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const { return Rotation().Inverse() * world; }
    // Called whenever this object's transform or hierarchy changes (rect layouts listen).
    void Translate(const Vec3& delta) { SetPosition(Position() + delta); }

    // Components.
    template <class T, class... Args> T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c), true);
        return raw;
    }
    // Adds a component created elsewhere (the registry). runHooks false: the caller runs them later.
    Component* Attach(std::unique_ptr<Component> component, bool runHooks);
    template <class T> T* GetComponent() const {
        for (auto& c : m_components)
            if (!c->m_destroying)
                if (auto* t = ComponentCast<T>(c.get()))
                    return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (!c->m_destroying)
                if (auto* t = ComponentCast<T>(c.get()))
                    out.push_back(t);
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitDepthFirst(includeInactive, [&](const GameObject& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitDepthFirst(includeInactive, [&](const GameObject& o) {
            for (auto& c : o.m_components)
                if (!c->m_destroying)
                    if (auto* t = ComponentCast<T>(c.get()))
                        out.push_back(t);
            return true;
        });
        return out;
    }
    template <class T> T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->m_parent)
            if (T* t = o->GetComponent<T>())
                return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

    // Visits this object and its descendants depth first; inactive ones (and their subtrees) only with
    // includeInactive. The visitor returns false to stop. (A template: a look-up's test is called
    // directly, not through a function object.)
    template <class Visit> bool VisitDepthFirst(bool includeInactive, Visit&& visit) const {
        if (m_pendingDestroy && !IsAlive())
            return true;
        if (!includeInactive && !m_activeSelf)
            return true;
        if (!visit(*this))
            return false;
        for (GameObject* c : m_children)
            if (!c->VisitDepthFirst(includeInactive, visit))
                return false;
        return true;
    }

    // Engine bookkeeping.
    bool PendingDestroy() const { return m_pendingDestroy; }
    long long CreationSerial() const { return m_serial; }

private:
    friend class World;
    friend class Scene;
    friend class Component;
    friend class SceneBuilder;

    void RemoveFromParent();
    void ActivateTree();   // runs creation and enable hooks of a subtree that became active
    void DeactivateTree(); // runs disable hooks and ends routines of a subtree that became inactive
    // The local-to-world matrix, from a cache that stands while this object's local values (compared
    // bit for bit), its parent and the parent's matrix are what they were: a walk over many objects
    // under one parent computes the parent's matrix once, and each answer is the very matrix the full
    // computation gives. `stamp` is the matrix's own serial number in its world.
    const Mat4& WorldMatrix(unsigned long long& stamp) const;

    struct WorldCache {
        std::array<std::uint32_t, 10> local{}; // position, rotation and scale, as bits
        const GameObject* parent = nullptr;
        unsigned long long parentStamp = 0, stamp = 0; // stamp 0: nothing computed yet
        Mat4 matrix;
        unsigned long long inverseStamp = 0; // the stamp the inverse below was made from
        Mat4 inverse;
    };
    mutable WorldCache m_worldCache;

    World* m_world;
    Scene* m_scene = nullptr;
    std::string m_name;
    std::string m_tag;
    bool m_activeSelf = true;
    bool m_pendingDestroy = false;
    long long m_serial = 0;
    GameObject* m_parent = nullptr;
    std::vector<GameObject*> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    Vec3 m_localPosition;
    Quat m_localRotation;
    Vec3 m_localScale{1, 1, 1};
};

} // namespace Engine
