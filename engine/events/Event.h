#pragma once

// Multicast events.
//
// A Delegate is one subscriber: a (receiving object, member function) pair or a plain function. Two
// delegates are equal when they name the same object and the same method (or the same free function),
// so a receiver can unsubscribe with a delegate it builds afresh from `this` and its handler.
//
// An Event is an ordered list of delegates. The list itself is immutable: every change builds a new list
// and installs it with a compare-and-swap, retried until it succeeds. A raise takes the list once and
// calls every entry of that list, so handlers that subscribe or unsubscribe during a raise only change
// what later raises see.

#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Engine {

template <class... Args> class Delegate {
public:
    // Room for any member function pointer of a single- or multiple-inheritance class (g++ and clang use
    // two words). Larger pointers are rejected at compile time rather than truncated.
    static constexpr std::size_t METHOD_STORAGE_SIZE = 2 * sizeof(void*);

    // The empty delegate: equal to every other empty delegate, throws when invoked.
    Delegate() = default;

    // Binds a member function of `object`. `B` may be a base class of `C`, so a handler inherited from a
    // base can be bound through a pointer to the derived receiver.
    template <class C, class B>
    requires std::is_convertible_v<C*, B*> Delegate(C* object, void (B::*method)(Args...)) {
        BindMember<B, void (B::*)(Args...)>(static_cast<B*>(object), method);
    }

    template <class C, class B>
    requires std::is_convertible_v<const C*, const B*> Delegate(const C* object,
                                                                void (B::*method)(Args...) const) {
        BindMember<const B, void (B::*)(Args...) const>(static_cast<const B*>(object), method);
    }

    // Binds a plain function (or a static member function).
    explicit Delegate(void (*function)(Args...)) {
        if (function == nullptr) {
            throw std::invalid_argument("Delegate: the function pointer is null");
        }
        using Function = void (*)(Args...);
        Store<Function>(function);
        m_invoke = [](const Delegate& self, Args... args) {
            self.Load<Function>()(std::forward<Args>(args)...);
        };
    }

    template <class C, class B>
    requires std::is_convertible_v<C*, B*>
    static Delegate Bind(C* object, void (B::*method)(Args...)) { return Delegate(object, method); }

    template <class C, class B>
    requires std::is_convertible_v<const C*, const B*>
    static Delegate Bind(const C* object, void (B::*method)(Args...) const) {
        return Delegate(object, method);
    }

    static Delegate Bind(void (*function)(Args...)) { return Delegate(function); }

    bool IsBound() const { return m_invoke != nullptr; }
    explicit operator bool() const { return IsBound(); }

    void operator()(Args... args) const {
        if (m_invoke == nullptr) {
            throw std::logic_error("Delegate: invoked an empty delegate");
        }
        m_invoke(*this, std::forward<Args>(args)...);
    }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        if (a.m_type == nullptr || b.m_type == nullptr) {
            return a.m_type == b.m_type;
        }
        // Same stored type first, so that both method values can be read back as that type and compared
        // with the language's own == for member (or function) pointers.
        return a.m_object == b.m_object && *a.m_type == *b.m_type && a.m_sameMethod(a, b);
    }

private:
    using Invoker = void (*)(const Delegate&, Args...);
    using MethodComparer = bool (*)(const Delegate&, const Delegate&);

    template <class Object, class Method> void BindMember(Object* object, Method method) {
        if (object == nullptr) {
            throw std::invalid_argument("Delegate: the receiving object is null");
        }
        if (method == nullptr) {
            throw std::invalid_argument("Delegate: the member function pointer is null");
        }
        m_object = object;
        Store<Method>(method);
        m_invoke = [](const Delegate& self, Args... args) {
            // The pointer was converted from Object* when the delegate was bound; the const_cast only
            // undoes the const added for storage (a const Object stays const).
            Object* target = static_cast<Object*>(const_cast<void*>(self.m_object));
            (target->*self.Load<Method>())(std::forward<Args>(args)...);
        };
    }

    // The method (or function) pointer is kept as raw bytes so that one delegate type can hold a pointer
    // to a member of any class; the type tag says which pointer type the bytes hold.
    template <class Pointer> void Store(Pointer pointer) {
        static_assert(std::is_trivially_copyable_v<Pointer>);
        static_assert(sizeof(Pointer) <= METHOD_STORAGE_SIZE, "method pointer does not fit in a Delegate");
        std::memcpy(m_method, &pointer, sizeof(Pointer));
        m_type = &typeid(Pointer);
        m_sameMethod = [](const Delegate& a, const Delegate& b) {
            return a.Load<Pointer>() == b.Load<Pointer>();
        };
    }

    template <class Pointer> Pointer Load() const {
        Pointer pointer;
        std::memcpy(&pointer, m_method, sizeof(Pointer));
        return pointer;
    }

    const void* m_object = nullptr;
    unsigned char m_method[METHOD_STORAGE_SIZE] = {};
    const std::type_info* m_type = nullptr;
    Invoker m_invoke = nullptr;
    MethodComparer m_sameMethod = nullptr;
};

template <class... Args> class Event {
public:
    using DelegateType = Delegate<Args...>;
    using List = std::vector<DelegateType>;

    // Constant-initialised (an empty list is held as no list at all), so a static event is ready before
    // any other static initialiser can subscribe to it.
    constexpr Event() noexcept = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Appends the handler; the same handler may be subscribed more than once.
    void Subscribe(const DelegateType& handler) {
        if (!handler.IsBound()) {
            throw std::invalid_argument("Event::Subscribe: the handler is an empty delegate");
        }
        Replace([&handler](const std::shared_ptr<const List>& current) {
            auto next = current ? std::make_shared<List>(*current) : std::make_shared<List>();
            next->push_back(handler);
            return std::shared_ptr<const List>(std::move(next));
        });
    }

    template <class C, class B> void Subscribe(C* object, void (B::*method)(Args...)) {
        Subscribe(DelegateType(object, method));
    }

    template <class C, class B> void Subscribe(const C* object, void (B::*method)(Args...) const) {
        Subscribe(DelegateType(object, method));
    }

    // Removes the last entry equal to the handler; does nothing when there is none.
    void Unsubscribe(const DelegateType& handler) {
        Replace([&handler](const std::shared_ptr<const List>& current) {
            if (!current) {
                return current;
            }
            for (std::size_t i = current->size(); i-- > 0;) {
                if ((*current)[i] == handler) {
                    if (current->size() == 1) {
                        return std::shared_ptr<const List>();
                    }
                    auto next = std::make_shared<List>(*current);
                    next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                    return std::shared_ptr<const List>(std::move(next));
                }
            }
            return current;
        });
    }

    template <class C, class B> void Unsubscribe(C* object, void (B::*method)(Args...)) {
        Unsubscribe(DelegateType(object, method));
    }

    template <class C, class B> void Unsubscribe(const C* object, void (B::*method)(Args...) const) {
        Unsubscribe(DelegateType(object, method));
    }

    // Calls every handler of the list as it stands now, in subscription order, before returning.
    void Raise(Args... args) const {
        const std::shared_ptr<const List> list = Load();
        if (!list) {
            return;
        }
        for (const DelegateType& handler : *list) {
            handler(args...);
        }
    }

    std::size_t Count() const {
        const std::shared_ptr<const List> list = Load();
        return list ? list->size() : 0;
    }

    void Clear() {
        std::lock_guard lock(m_mutex);
        m_list = nullptr;
    }

private:
    // Builds the next list from the current one and swaps it in. A builder that returns the current list
    // means "no change".
    template <class Builder> void Replace(Builder build) {
        std::lock_guard lock(m_mutex);
        std::shared_ptr<const List> next = build(m_list);
        if (next != m_list)
            m_list = std::move(next);
    }

    std::shared_ptr<const List> Load() const {
        std::lock_guard lock(m_mutex);
        return m_list;
    }

    // Events are used from the main thread. A raise keeps the list it took, so handlers may subscribe and
    // unsubscribe while it runs; the lock keeps concurrent changes from losing one another.
    mutable std::mutex m_mutex;
    std::shared_ptr<const List> m_list;
};

} // namespace Engine
