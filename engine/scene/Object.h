// Engine objects and the handles that refer to them.
//
// Every scene object and every component derives from Object. Code keeps references to other objects
// as Ref<T>, never as owning pointers: once the engine has destroyed an object, every Ref to it
// compares equal to none (nullptr), whatever copies of the Ref exist. The liveness lives in a small
// shared token that the object marks dead when its destruction completes; the memory of the object
// itself is owned by its scene (objects) or its object (components).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace Engine {

class World;

// The shared liveness flag of one object.
struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object() : m_token(std::make_shared<LifeToken>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { m_token->alive = false; }

    // True until the engine has completed this object's destruction.
    bool IsAlive() const { return m_token->alive; }
    const std::shared_ptr<LifeToken>& Token() const { return m_token; }

protected:
    void MarkDestroyed() { m_token->alive = false; }

private:
    std::shared_ptr<LifeToken> m_token;
};

// Thrown when code uses a handle whose object is gone (or was never set).
class DeadReferenceError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A handle to an object or component that becomes none once the target is destroyed.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_ptr(target), m_token(target ? target->Token() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_ptr(other.Get()), m_token(m_ptr ? other.Token() : nullptr) {}

    // The target, or nullptr when none or destroyed.
    T* Get() const { return (m_token && m_token->alive) ? m_ptr : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    operator T*() const { return Get(); }

    const std::shared_ptr<LifeToken>& Token() const { return m_token; }
    void Reset() {
        m_ptr = nullptr;
        m_token.reset();
    }

    // Another view of the same target, or none when it is not a U.
    template <class U> Ref<U> As() const { return Ref<U>(dynamic_cast<U*>(Get())); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    // A plain pointer (T*, const T*, or a pointer to a derived type) is matched exactly by this template,
    // so that no built-in pointer comparison through operator T*() competes with it.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, const T*>>>
    friend bool operator==(const Ref& a, U* b) {
        return a.Get() == b;
    }

private:
    T& Checked() const {
        T* p = Get();
        if (!p)
            throw DeadReferenceError("use of a reference to an object that is none or destroyed");
        return *p;
    }

    T* m_ptr = nullptr;
    std::shared_ptr<LifeToken> m_token;
};

} // namespace Engine
