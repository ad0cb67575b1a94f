/*
 * Switches a component on and off with paired enable and disable hooks, and hands its routines to
 * the world's scheduler with the component as their owner.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/TypeName.h"
#include "engine/scene/World.h"

namespace Engine {

World& Component::GetWorld() const {
    return m_owner->GetWorld();
}

bool Component::IsActiveAndEnabled() const {
    return m_enabled && !m_destroying && m_owner && m_owner->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled || m_destroying)
        return;
    m_enabled = enabled;
    if (m_owner)
        m_owner->GetWorld().TouchActivation();
    // Before creation or on an inactive object only the flag changes, and no hook runs here.
    if (!m_created || !m_owner->ActiveInHierarchy())
        return;
    if (enabled && !m_onEnableCalled) {
        // Set before the hook, so an OnEnable that calls SetEnabled(false) gets its OnDisable at
        // once.
        m_onEnableCalled = true;
        OnEnable();
    } else if (!enabled && m_onEnableCalled) {
        m_onEnableCalled = false;
        OnDisable();
    }
}

std::string Component::TypeName() const {
    return TypeNameOf(std::type_index(typeid(*this)));
}

// Requires an active object but not an enabled component. The first step runs inside this call, so
// an exception it throws comes out here.
RoutineHandle Component::StartRoutine(Routine routine) {
    if (m_destroying || !IsAlive())
        throw std::logic_error("StartRoutine on a destroyed component of type " + TypeName());
    if (!m_owner->ActiveInHierarchy())
        throw std::logic_error("StartRoutine on " + TypeName() + " of inactive object '" + m_owner->Name() +
                               "'");
    return GetWorld().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    GetWorld().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    GetWorld().Routines().StopAllOf(this);
}

} // namespace Engine
