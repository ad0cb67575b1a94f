/*
 * Lends out copies of a template object and takes them back through a queue of idle handles. The
 * constructor notes the template's component index and fills the queue; TakeElement draws from the
 * front or makes a copy, and ReturnElement appends at the back. Queued handles can go dead, so
 * DropDead runs before an element is taken or counted, while Clear tests each handle itself.
 */
#include "gameplay/utils/Pool.h"

#include "engine/scene/World.h"

#include <algorithm>

namespace GVGameplay {

Pool::Pool(bool dynamicSize, Engine::Component* templateComponent, int initialSize,
           Engine::GameObject* defaultParent)
    : m_template(templateComponent), m_dynamicSize(dynamicSize), m_defaultParent(defaultParent) {
    if (!templateComponent || !templateComponent->IsAlive())
        throw std::invalid_argument("Pool: the template component is missing");
    // The position, not the type, identifies the component, so an object with several components
    // of one type still yields the right one on each copy.
    const auto& components = templateComponent->Owner().Components();
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i].get() == templateComponent)
            m_templateIndex = i;
    for (int i = 0; i < initialSize; ++i) {
        Engine::Component* copy = MakeCopy(false);
        copy->Owner().SetActive(false);
        m_elements.emplace_back(copy);
    }
}

Engine::Component* Pool::MakeCopy(bool worldPositionStays) {
    // Only copying needs the template: once it is destroyed, elements still queued can be handed
    // out, but a new copy throws.
    Engine::Component* tmpl = m_template.Get();
    if (!tmpl)
        throw std::logic_error("Pool: the template component has been destroyed");
    Engine::World& world = tmpl->GetWorld();
    Engine::GameObject* copy = world.Instantiate(tmpl->Owner(), nullptr, false);
    copy->SetName(tmpl->Owner().Name());
    copy->SetParent(m_defaultParent.Get(), worldPositionStays);
    const auto& components = copy->Components();
    // Guards the index below against a copy with fewer components than the template's object.
    if (m_templateIndex >= components.size())
        throw std::logic_error("Pool: the copy of '" + tmpl->Owner().Name() + "' lacks the pooled component");
    return components[m_templateIndex].get();
}

void Pool::DropDead() {
    // remove_if keeps the survivors in order, so the queue stays first-in first-out.
    m_elements.erase(std::remove_if(m_elements.begin(), m_elements.end(),
                                    [](const Engine::Ref<Engine::Component>& e) { return e == nullptr; }),
                     m_elements.end());
}

Engine::Component* Pool::TakeElement(Engine::GameObject* newParent, bool worldPositionStays) {
    if (!newParent)
        newParent = m_defaultParent.Get();
    // Ensures that the front handle is live, and that a queue holding only dead handles counts as
    // empty.
    DropDead();
    Engine::Component* element = nullptr;
    if (!m_elements.empty()) {
        element = m_elements.front().Get();
        m_elements.pop_front();
    } else if (m_dynamicSize) {
        element = MakeCopy(worldPositionStays);
    } else {
        return nullptr;
    }
    // Parented before it is switched on, so the element becomes active already in its new place.
    element->Owner().SetParent(newParent, worldPositionStays);
    element->Owner().SetActive(true);
    return element;
}

void Pool::ReturnElement(Engine::Component* component) {
    // Checked before anything changes, so a rejected component leaves the queue untouched.
    if (!component || !component->IsAlive())
        throw std::invalid_argument("Pool::ReturnElement: the component is missing or destroyed");
    component->Owner().SetParent(m_defaultParent.Get(), true);
    m_elements.emplace_back(component);
    component->Owner().SetActive(false);
}

void Pool::Clear() {
    while (!m_elements.empty()) {
        Engine::Component* element = m_elements.front().Get();
        m_elements.pop_front();
        // An element destroyed while idle is popped and skipped.
        if (element)
            element->GetWorld().Destroy(&element->Owner());
    }
}

int Pool::IdleCount() {
    DropDead();
    return static_cast<int>(m_elements.size());
}

} // namespace GVGameplay
