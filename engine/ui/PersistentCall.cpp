/*
 * Runs calls configured as data, turning a target, a component type name and a method name into
 * InvokeMethod calls and counting how many found a receiver.
 */
#include "engine/ui/PersistentCall.h"

#include "engine/platform/Log.h"

namespace Engine {

bool PersistentCall::Invoke() const {
    const std::string what = (m_component.empty() ? std::string("*") : m_component) + "." + m_method;
    GameObject* target = m_target.Get();
    if (!target) {
        Log::Error("Call of " + what + ": the target object is none or destroyed");
        return false;
    }
    const Ref<GameObject> guard(target);
    // The references are gathered before anything runs, so an operation that adds, removes or
    // destroys components cannot upset the walk; destroyed ones are skipped.
    std::vector<Ref<Component>> matching;
    for (auto& c : target->Components())
        if (m_component.empty() || c->TypeName() == m_component)
            matching.emplace_back(c.get());
    bool reached = false;
    // InvokeMethod stands left of the || so that it still runs for later components once one has
    // been reached.
    for (auto& r : matching)
        if (Component* c = r.Get())
            reached = InvokeMethod(*c, m_method) || reached;
    if (!reached)
        Log::Error("Call of " + what + ": no such operation on object '" +
                   (guard ? guard->Name() : std::string("?")) + "'");
    return reached;
}

void PersistentCall::Describe(Fields<PersistentCall>& f) {
    f.Field("m_target", &PersistentCall::m_target)
        .Field("m_component", &PersistentCall::m_component)
        .Field("m_method", &PersistentCall::m_method);
}

int InvokeAll(const std::vector<PersistentCall>& calls) {
    const std::vector<PersistentCall> copy = calls;
    int reached = 0;
    for (const PersistentCall& c : copy)
        if (c.Invoke())
            ++reached;
    return reached;
}

} // namespace Engine
