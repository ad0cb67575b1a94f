// A pool of reusable copies of a template object.
//
// Idle elements wait, switched off, under the default parent in a first-in first-out queue. Taking an
// element re-parents and switches it on; returning one switches it off and puts it back under the
// default parent. A pool of dynamic size copies the template again when no idle element is left; a
// fixed-size pool then answers none. Elements that are out are not tracked: the pool neither checks
// nor limits what is returned. Copies carry the template's own name.
//
// The template is a component on the object to copy; each element is the matching component (the one
// at the same place on the copy). The pool keeps handles only: elements destroyed by others while idle
// simply drop out of the queue.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace GVGameplay {

class Pool {
public:
    // Throws std::invalid_argument when the template is missing.
    Pool(bool dynamicSize, Engine::Component* templateComponent, int initialSize,
         Engine::GameObject* defaultParent);

    // GetElement<T>(default parent, true).
    template <class T> T* GetElement() { return GetElement<T>(nullptr, true); }
    // An active element under newParent (the default parent when null), or null when a fixed-size pool
    // is empty. Throws std::bad_cast when the element is not a T.
    template <class T> T* GetElement(Engine::GameObject* newParent, bool worldPositionStays) {
        Engine::Component* element = TakeElement(newParent, worldPositionStays);
        if (!element)
            return nullptr;
        T* typed = dynamic_cast<T*>(element);
        if (!typed) {
            ReturnElement(element);
            throw std::bad_cast();
        }
        return typed;
    }
    // Puts an element back: under the default parent keeping its world position, queued, switched off.
    // Throws std::invalid_argument for a missing or destroyed component.
    void ReturnElement(Engine::Component* component);
    // Destroys every idle element's scene object (at the end of the frame); elements that are out are
    // not touched.
    void Clear();

    // Idle elements waiting in the queue.
    int IdleCount();
    bool DynamicSize() const { return m_dynamicSize; }
    Engine::GameObject* DefaultParent() const { return m_defaultParent.Get(); }

private:
    Engine::Component* TakeElement(Engine::GameObject* newParent, bool worldPositionStays);
    // A copy of the template under the default parent, named like the template.
    Engine::Component* MakeCopy(bool worldPositionStays);
    void DropDead();

    std::deque<Engine::Ref<Engine::Component>> m_elements;
    Engine::Ref<Engine::Component> m_template;
    size_t m_templateIndex = 0; // the template's place among its object's components
    bool m_dynamicSize;
    Engine::Ref<Engine::GameObject> m_defaultParent;
};

} // namespace GVGameplay
