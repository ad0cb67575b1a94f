// Components: the behaviour attached to scene objects.
//
// The life of a component, in the order the engine calls its hooks:
//   OnCreate     once, inside the call that creates the component (AddComponent, a template copy, a
//                scene's arrival) when its object is active in the hierarchy; otherwise at the object's
//                first activation.
//   OnEnable     after OnCreate, and on every later switch-on of the component or its object.
//   OnStart      once, in the start phase of the first frame in which the component is enabled and its
//                object active, before its first OnUpdate.
//   OnUpdate     every frame, in creation order, while enabled and active.
//   OnLateUpdate every frame after all updates, routines and animators.
//   OnDisable    when the component or its object is switched off (immediately), and before OnDestroy.
//   OnDestroy    when its destruction completes (end of frame for objects, at once for a component
//                destroyed alone), only if OnCreate ran.
//   OnApplicationPause(bool) / OnApplicationQuit  on every live, created component.
// Routines started by a component end when its object is deactivated or destroyed.
#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace Engine {

class GameObject;
class World;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& Owner() const { return *m_owner; }
    GameObject* OwnerPtr() const { return m_owner; }
    World& GetWorld() const;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // The registered type name of this component ("PlayerRotator", "GVGameplay.ScoreManager"), or the
    // qualified C++ name when the type is not registered.
    std::string TypeName() const;

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Hooks. The defaults do nothing (OnUpdate and OnLateUpdate are below).
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Engine bookkeeping, public for the scene code.
    bool Created() const { return m_created; }
    bool Started() const { return m_started; }

private:
    friend class GameObject;
    friend class World;
    friend class SceneBuilder;
    // The per-frame hooks, overridden by the components that have work to do each frame. The defaults
    // note that this component has none, and the world's frame loop passes it by from then on (they are
    // private, so that no override calls them).
    virtual void OnUpdate() { m_noUpdate = true; }
    virtual void OnLateUpdate() { m_noLateUpdate = true; }

    GameObject* m_owner = nullptr;
    bool m_enabled = true;
    bool m_created = false;
    bool m_started = false;
    bool m_destroying = false;
    bool m_onEnableCalled = false; // OnEnable ran without a matching OnDisable
    bool m_noUpdate = false, m_noLateUpdate = false;
    unsigned long long m_serial = 0; // creation order in its world
};

namespace detail {
// What a dynamic_cast from Component to T answered for one dynamic type. The answer depends on the
// dynamic type alone, so it is asked once per type and kept in a small table per T (a slot lost to
// another type is asked again): the look-ups of a frame ask the same few questions over and over, and
// a cast that fails walks the component's whole class tree.
struct CastAnswer {
    const std::type_info* type = nullptr;
    bool is = false;
};
template <class T> struct CastAnswers {
    static constexpr size_t SLOTS = 32;
    static inline thread_local CastAnswer slots[SLOTS];
};
} // namespace detail

// The component as a T (a class derived from Component, or an interface a component may also derive
// from), or null when it is not one: what dynamic_cast<T*> gives, remembered per dynamic type.
template <class T> T* ComponentCast(Component* c) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return c;
    } else {
        if (!c)
            return nullptr;
        const std::type_info& type = typeid(*c);
        const auto key = reinterpret_cast<std::uintptr_t>(&type);
        detail::CastAnswer& slot = detail::CastAnswers<T>::slots[(key >> 3) % detail::CastAnswers<T>::SLOTS];
        if (slot.type != &type) {
            slot.is = dynamic_cast<T*>(c) != nullptr;
            slot.type = &type;
        }
        if (!slot.is)
            return nullptr;
        // A T derived from Component (not virtually) holds this very Component; an interface beside it
        // is found by the cast itself.
        if constexpr (requires { static_cast<T*>(c); })
            return static_cast<T*>(c);
        else
            return dynamic_cast<T*>(c);
    }
}

} // namespace Engine
