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

#include <string>
#include <string_view>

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

    // Hooks. The defaults do nothing.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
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
    GameObject* m_owner = nullptr;
    bool m_enabled = true;
    bool m_created = false;
    bool m_started = false;
    bool m_destroying = false;
    bool m_onEnableCalled = false; // OnEnable ran without a matching OnDisable
};

} // namespace Engine
