// Calls configured in data files: "on this object, call that parameterless operation of the component
// of this type". Buttons' click lists and other editor-bound action lists are lists of these.
//
//     "m_onClick": [{"m_target": 4, "m_component": "StartScreen", "m_method": "StartGame"}]
#pragma once

#include "engine/assets/Fields.h"
#include "engine/scene/GameObject.h"

#include <string>
#include <vector>

namespace Engine {

struct PersistentCall {
    Ref<GameObject> m_target;
    std::string m_component; // registered type name; empty: every component that has the operation
    std::string m_method;

    // Calls the operation on the matching components of the target. A call whose target is gone, or
    // that reaches no component with that operation, logs an error naming target, type and operation,
    // and returns false.
    bool Invoke() const;
    static void Describe(Fields<PersistentCall>& f);
};

// Invokes the calls in order. The list is copied first, so calls that change it (or destroy its owner)
// do not disturb the walk. Returns how many calls reached a receiver.
int InvokeAll(const std::vector<PersistentCall>& calls);

} // namespace Engine
