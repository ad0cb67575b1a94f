// Singleton components: one live instance per concrete type T, found in the loaded scenes or created on
// first use, kept across scene loads and initialised once.
//
//     class ScoreManager : public GVCore::Utils::MonoSingleton<ScoreManager> {
//     protected:
//         void Init() override;
//     };
//     ScoreManager::Instance()->...
//
// The static state (instance, initialised flag, quitting flag) exists once per T. Once T's quit hook
// has run, a lookup that finds no live instance returns null and creates nothing. The first instance
// of T registers T's reset with Engine::StaticResets, so that one call puts every singleton back as a
// new process starts it (its "initialised" flag too: the next game's instance runs Init again).
#pragma once

#include "base/BaseBehaviour.h"
#include "engine/platform/StaticResets.h"
#include "engine/scene/TypeName.h"
#include "engine/scene/World.h"

#include <memory>
#include <typeinfo>

namespace GVCore::Utils {

class ApplicationQuitting {
public:
    bool quitting = false;
};

template <class T> class MonoSingleton : public BaseBehaviour {
public:
    // The registered instance; finds or creates it on first use. Null while quitting once it is gone.
    static T* Instance() {
        // 1. A live registered instance.
        if (T* live = s_instance.Get())
            return live;
        // 2. Quitting: no search, no creation.
        if (QuittingFlag().quitting)
            return nullptr;
        Engine::World& world = Engine::World::Current();
        // 3. An active instance in the loaded scenes.
        if (T* found = world.FindComponent<T>())
            s_instance = found;
        // 4. None: create one on an object named after the type.
        if (!s_instance) {
            s_isTemporaryInstance = true;
            Engine::GameObject* obj = world.CreateObject(Engine::QualifiedTypeName(typeid(T)));
            T* created = obj->AddComponent<T>(); // its creation hook runs inside this call
            if (!s_instance && created->IsAlive())
                s_instance = created;
        }
        // 5. First registration: survive scene loads, initialise once.
        if (!s_isInitialized && s_instance) {
            world.DontDestroyOnLoad(&s_instance->Owner());
            InitOnce(s_instance.Get());
        }
        return s_instance.Get();
    }

    // The same lookup for a type D derived from T; the registered instance must be a D.
    template <class D> static D* GetTypedInstance() {
        static_assert(std::is_base_of_v<T, D>);
        if (!s_instance) {
            Engine::World& world = Engine::World::Current();
            if (D* found = world.FindComponent<D>())
                s_instance = found;
            if (!s_instance) {
                if (QuittingFlag().quitting)
                    return nullptr;
                s_isTemporaryInstance = true;
                Engine::GameObject* obj = world.CreateObject(Engine::QualifiedTypeName(typeid(D)));
                D* created = obj->AddComponent<D>();
                if (!s_instance && created->IsAlive())
                    s_instance = created;
                return Cast<D>();
            }
            if (!s_isInitialized)
                InitOnce(s_instance.Get());
        }
        return Cast<D>();
    }

    static bool isTemporaryInstance() { return s_isTemporaryInstance; }
    static bool IsInitialized() { return s_isInitialized; }
    static bool IsQuitting() { return QuittingFlag().quitting; }
    // The registered instance without any lookup (may be null).
    static T* Registered() { return s_instance.Get(); }

    // Does nothing: X::Instance()->Touch() forces X to exist now.
    void Touch() {}

    // Creation hook: a duplicate removes itself; the first instance registers and initialises.
    void OnCreate() override {
        if (s_instance && s_instance.Get() != this) {
            GetWorld().DestroyComponent(this);
            return;
        }
        if (!s_instance)
            s_instance = static_cast<T*>(this);
        if (!s_isInitialized) {
            GetWorld().DontDestroyOnLoad(&Owner());
            InitOnce(s_instance.Get());
        }
    }

    void OnApplicationQuit() override {
        Engine::StaticResets::Register(&MonoSingleton<T>::ResetForTests);
        QuittingFlag().quitting = true;
    }

    // Forgets the static state of T, as in a new process (Engine::StaticResets::ResetAll calls it).
    static void ResetForTests() {
        s_instance.Reset();
        s_isInitialized = false;
        s_isTemporaryInstance = false;
        QuittingFlag().quitting = false;
    }

protected:
    virtual bool PerisistBetweenScenes() const { return false; }
    virtual void Init() = 0;

private:
    // Marks T initialised (registering its reset, as the first instance of T is made) and runs Init,
    // which is protected in T, through this base.
    static void InitOnce(T* instance) {
        Engine::StaticResets::Register(&MonoSingleton<T>::ResetForTests);
        s_isInitialized = true;
        static_cast<MonoSingleton<T>*>(instance)->Init();
    }
    static ApplicationQuitting& QuittingFlag() {
        static const std::shared_ptr<ApplicationQuitting> s_isQuitting =
            std::make_shared<ApplicationQuitting>();
        return *s_isQuitting;
    }
    template <class D> static D* Cast() {
        T* inst = s_instance.Get();
        if (!inst)
            return nullptr;
        D* d = dynamic_cast<D*>(inst);
        if (!d)
            throw std::bad_cast();
        return d;
    }

    static inline Engine::Ref<T> s_instance;
    static inline bool s_isInitialized = false;
    static inline bool s_isTemporaryInstance = false;
};

} // namespace GVCore::Utils
