// Invokes a list of configured calls whenever a body enters a trigger volume on this object, in 3-D
// or 2-D physics. The entering body is not passed on.
#pragma once

#include "engine/assets/Fields.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/ui/PersistentCall.h"

#include <vector>

namespace GVGameplay {

class TriggerEnterRelay : public Engine::Component, public Engine::TriggerListener {
public:
    void OnTriggerEnter(Engine::GameObject& other) override;
    void OnTriggerEnter2D(Engine::GameObject& other) override;

    static void Describe(Engine::Fields<TriggerEnterRelay>& f) {
        f.Field("m_events", &TriggerEnterRelay::m_events);
    }

    std::vector<Engine::PersistentCall> m_events;
};

} // namespace GVGameplay
