/*
 * Keeps the hierarchy, the active state and the transforms of scene objects. An object stores
 * local values only; world values are worked out through the parents, with matrices cached under
 * stamps drawn from a counter in the world. A change of the active flag or of the parent compares
 * activity in the hierarchy before and after, and walks the subtree to run hooks only when it
 * differs. Lists of roots belong to the scenes, so moves in and out of them go through the world.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/World.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Engine {

GameObject::GameObject(World& world, std::string name) : m_world(&world), m_name(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->m_parent)
        if (!o->m_activeSelf)
            return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active || !IsAlive())
        return;
    m_world->TouchActivation();
    if (active) {
        m_activeSelf = true;
        // Under an inactive parent only the flag changes; the hooks run once that parent's own
        // ActivateTree gets here.
        if (ActiveInHierarchy())
            ActivateTree();
    } else {
        // Must be read before the flag is cleared: afterwards the answer is false and the disable
        // hooks would be skipped.
        const bool was = ActiveInHierarchy();
        m_activeSelf = false;
        if (was)
            DeactivateTree();
    }
}

void GameObject::ActivateTree() {
    // Hooks may change the tree; walk copies and re-check the state before each step.
    std::vector<Component*> comps;
    comps.reserve(m_components.size());
    for (auto& c : m_components)
        comps.push_back(c.get());
    // A hook may destroy this object, which turns the Ref to none and ends the walk.
    Ref<GameObject> self(this);
    for (Component* c : comps) {
        if (!self || !ActiveInHierarchy())
            return;
        if (c->m_destroying || !c->IsAlive())
            continue;
        // RunCreateHooks calls OnEnable itself after OnCreate, so the other branch serves
        // components that were created earlier and switched off since.
        if (!c->m_created)
            m_world->RunCreateHooks(c);
        else if (c->m_enabled && !c->m_onEnableCalled) {
            // Set before the hook, so that a hook that switches the object off and on again still
            // gets matching OnDisable and OnEnable calls.
            c->m_onEnableCalled = true;
            c->OnEnable();
        }
    }
    // A child that a hook has moved elsewhere fails the parent test below; its hooks were the
    // concern of SetParent.
    std::vector<Ref<GameObject>> children(m_children.begin(), m_children.end());
    for (auto& child : children)
        if (child && child->m_parent == this && child->m_activeSelf && self && ActiveInHierarchy())
            child->ActivateTree();
}

void GameObject::DeactivateTree() {
    std::vector<Component*> comps;
    for (auto& c : m_components)
        comps.push_back(c.get());
    for (Component* c : comps) {
        if (!c->IsAlive())
            continue;
        m_world->Routines().StopAllOf(c);
        // OnDisable pairs with OnEnable: a component whose enable hook never ran, or was already
        // answered, gets none.
        if (c->m_created && c->m_onEnableCalled) {
            c->m_onEnableCalled = false;
            c->OnDisable();
        }
    }
    std::vector<Ref<GameObject>> children(m_children.begin(), m_children.end());
    // A child switched off by its own flag was inactive before, so its subtree has nothing left to
    // disable.
    for (auto& child : children)
        if (child && child->m_parent == this && child->m_activeSelf)
            child->DeactivateTree();
}

GameObject* GameObject::GetChild(size_t index) const {
    if (index >= m_children.size())
        throw std::out_of_range("GetChild(" + std::to_string(index) + ") on '" + m_name + "' with " +
                                std::to_string(m_children.size()) + " children");
    return m_children[index];
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (GameObject* c : m_children)
        if (c->m_name == name)
            return c;
    return nullptr;
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* o = this; o; o = o->m_parent)
        if (o == ancestor)
            return true;
    return false;
}

GameObject* GameObject::Root() {
    GameObject* o = this;
    while (o->m_parent)
        o = o->m_parent;
    return o;
}

// Unlinks from the parent's children or the scene's roots. m_scene stays set, and the caller has
// to link the object again or finish its destruction.
void GameObject::RemoveFromParent() {
    if (m_parent) {
        auto& sib = m_parent->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        m_parent = nullptr;
    } else {
        m_world->RemoveRoot(this);
    }
}

namespace {
void SetSceneRecursive(GameObject* o, Scene* s, const std::function<void(GameObject*, Scene*)>& set) {
    set(o, s);
    for (GameObject* c : o->Children())
        SetSceneRecursive(c, s, set);
}
} // namespace

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == m_parent)
        return;
    // IsChildOf is true for the object itself, so one test refuses both cases. A cycle would make
    // every walk up the parents endless.
    if (parent && parent->IsChildOf(this))
        throw std::invalid_argument("SetParent: '" + (parent ? parent->m_name : std::string()) + "' is '" +
                                    m_name + "' or one of its descendants");
    m_world->TouchStructure();
    const bool wasActive = ActiveInHierarchy();
    // The world values depend on the old parent, so they are taken before the object is unlinked.
    const Vec3 pos = Position();
    const Quat rot = Rotation();
    const Vec3 scale = LossyScale();
    RemoveFromParent();
    if (parent) {
        m_parent = parent;
        parent->m_children.push_back(this);
        // The whole subtree follows into the new parent's scene, since each object holds its own
        // scene pointer.
        if (parent->m_scene != m_scene)
            SetSceneRecursive(this, parent->m_scene, [](GameObject* o, Scene* s) { o->m_scene = s; });
    } else {
        m_world->AddRoot(*m_scene, this);
    }
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        // World scale is restored per axis: a world scale of 6 under a parent scale of 2 gives a
        // local scale of 3. A parent axis of 0 gives 0 rather than a division by zero.
        Vec3 ps = parent ? parent->LossyScale() : Vec3::One();
        auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        m_localScale = Vec3{div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
    }
    // Hooks come last, when links and transform are final, and only if the move changed the
    // activity.
    const bool nowActive = ActiveInHierarchy();
    if (wasActive && !nowActive)
        DeactivateTree();
    else if (!wasActive && nowActive)
        ActivateTree();
}

// The list that holds the object among its siblings, writable so that the order can be changed in
// place.
static std::vector<GameObject*>& SiblingList(GameObject* o, std::vector<GameObject*>& roots) {
    return o->Parent() ? const_cast<std::vector<GameObject*>&>(o->Parent()->Children()) : roots;
}

size_t GameObject::SiblingIndex() const {
    const auto& list = m_parent ? m_parent->m_children : m_scene->Roots();
    auto it = std::find(list.begin(), list.end(), this);
    return static_cast<size_t>(it - list.begin());
}

void GameObject::SetSiblingIndex(size_t index) {
    auto& list = SiblingList(this, m_scene->m_roots);
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end())
        return;
    m_world->TouchStructure();
    list.erase(it);
    // Clamped after the erase, so the index counts the other siblings: with four siblings and
    // index 9, three remain and the object goes in at 3, the end.
    index = std::min(index, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), this);
}

void GameObject::SetAsLastSibling() {
    // The largest size_t, which SetSiblingIndex clamps to the end.
    SetSiblingIndex(static_cast<size_t>(-1));
}
void GameObject::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

void GameObject::SetLocalRotation(const Quat& q) {
    m_localRotation = q.Normalized();
}

// Recurses to the root first, so that the parent's stamp is current when it is compared. A
// recomputed matrix takes a new stamp, which makes each child recompute at its next request: if a
// parent goes from stamp 5 to 9, a child that recorded 5 no longer matches. Nothing has to be
// notified when a local value is set.
const Mat4& GameObject::WorldMatrix(unsigned long long& stamp) const {
    const Mat4* parentMatrix = nullptr;
    unsigned long long parentStamp = 0;
    if (m_parent)
        parentMatrix = &m_parent->WorldMatrix(parentStamp);
    // Bits are compared rather than floats: an unchanged NaN counts as equal and does not force a
    // recomputation, while 0 and -0 count as different.
    const float values[10] = {m_localPosition.x, m_localPosition.y, m_localPosition.z, m_localRotation.x,
                              m_localRotation.y, m_localRotation.z, m_localRotation.w, m_localScale.x,
                              m_localScale.y,    m_localScale.z};
    std::array<std::uint32_t, 10> local;
    static_assert(sizeof(local) == sizeof(values));
    std::memcpy(local.data(), values, sizeof(values));
    WorldCache& c = m_worldCache;
    // Compared word by word: a library comparison of the bytes may go a byte at a time.
    std::uint32_t changed = 0;
    for (size_t i = 0; i < local.size(); ++i)
        changed |= c.local[i] ^ local[i];
    if (c.stamp == 0 || changed != 0 || c.parent != m_parent || c.parentStamp != parentStamp) {
        const Mat4 own = Mat4::TRS(m_localPosition, m_localRotation, m_localScale);
        c.matrix = parentMatrix ? *parentMatrix * own : own;
        c.local = local;
        c.parent = m_parent;
        c.parentStamp = parentStamp;
        c.stamp = ++m_world->m_worldMatrices;
    }
    stamp = c.stamp;
    return c.matrix;
}

Mat4 GameObject::LocalToWorldMatrix() const {
    unsigned long long stamp = 0;
    return WorldMatrix(stamp);
}

Mat4 GameObject::WorldToLocalMatrix() const {
    unsigned long long stamp = 0;
    const Mat4& m = WorldMatrix(stamp);
    // The inverse is made on request and kept until the matrix gets another stamp.
    if (m_worldCache.inverseStamp != stamp) {
        m_worldCache.inverse = m.Inverse();
        m_worldCache.inverseStamp = stamp;
    }
    return m_worldCache.inverse;
}

Vec3 GameObject::Position() const {
    return m_parent ? m_parent->LocalToWorldMatrix().MultiplyPoint(m_localPosition) : m_localPosition;
}

void GameObject::SetPosition(const Vec3& p) {
    m_localPosition = m_parent ? m_parent->WorldToLocalMatrix().MultiplyPoint(p) : p;
}

Quat GameObject::Rotation() const {
    return m_parent ? m_parent->Rotation() * m_localRotation : m_localRotation;
}

void GameObject::SetRotation(const Quat& q) {
    // Solves parent * local = q for local; normalizing keeps rounding errors from building up.
    m_localRotation = (m_parent ? m_parent->Rotation().Inverse() * q : q).Normalized();
}

// Multiplies the scales axis by axis and ignores rotations, so the skew that a rotated child gets
// under an unevenly scaled parent is not expressed.
Vec3 GameObject::LossyScale() const {
    Vec3 s = m_localScale;
    for (const GameObject* o = m_parent; o; o = o->m_parent)
        s = Vec3::Scale(s, o->m_localScale);
    return s;
}

void GameObject::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 dir = target - Position();
    // Squared length, so a target closer than about 0.000001 units gives no usable direction and
    // the orientation stays.
    if (dir.SqrMagnitude() < 1e-12f)
        return;
    SetRotation(Quat::LookRotation(dir, up));
}

Vec3 GameObject::TransformPoint(const Vec3& local) const {
    return LocalToWorldMatrix().MultiplyPoint(local);
}

Vec3 GameObject::InverseTransformPoint(const Vec3& world) const {
    return WorldToLocalMatrix().MultiplyPoint(world);
}

Component* GameObject::Attach(std::unique_ptr<Component> component, bool runHooks) {
    if (!component)
        throw std::invalid_argument("Attach: no component");
    Component* raw = component.get();
    raw->m_owner = this;
    m_components.push_back(std::move(component));
    // Owner, list entry and serial are in place before any hook runs, so OnCreate can already look
    // up its own object. On an inactive object the hooks wait for ActivateTree.
    m_world->RegisterComponent(raw);
    if (runHooks && ActiveInHierarchy())
        m_world->RunCreateHooks(raw);
    return raw;
}

} // namespace Engine
