// The world: every scene, object and routine of a running game, and the frame loop.
//
// One frame (Step), in this order:
//   1. Scene loads requested in the previous frame complete, in request order: their objects are
//      created, creation and enable hooks run.
//   2. Physics steps (world services registered for FramePhase::Physics).
//   3. Start hooks of every enabled component on an active object that has not started yet.
//   4. Per-frame updates, in creation order.
//   5. Routines waiting for the next frame, for seconds of scaled time, or for a condition resume.
//   6. Animators advance (FramePhase::Animation).
//   7. After-update steps.
//   8. Draw services (FramePhase::Draw): the immediate-mode interface gathers its commands. No pixel
//      is drawn inside Step.
//   9. Routines waiting for the end of the frame resume.
//  10. Deferred destruction completes; asynchronous unloads progress.
//
// Drawing happens after Step returns: the front end's frame loop (app/runner/FrameLoop.h) hands the
// world to its platform's Present, whose renderer draws what the frame left (cameras, renderers,
// canvases, the gathered commands); the headless runner draws nothing. So a frame's picture always
// shows the state at the end of its step, destruction included.
//
// Creation, destruction and scene loads requested in the middle of a phase never change the lists the
// phase is walking: new components join the next walk, destruction is queued to step 10.
//
// Exactly one world is "current" at a time (the last one constructed that is still alive); static
// conveniences such as Time and Scene lookups of game code go through it.
#pragma once

#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneSource.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace Engine {

class AssetDatabase;
class Template;

enum class LoadSceneMode { Single, Additive };

enum class FramePhase {
    SceneLoads,
    Physics,
    Start,
    Update,
    Routines,
    Animation,
    LateUpdate,
    Draw,
    EndOfFrame,
    Destruction
};

class Scene {
public:
    Scene(World& world, std::string name, int handle)
        : m_world(&world), m_name(std::move(name)), m_handle(handle) {}
    const std::string& Name() const { return m_name; }
    int Handle() const { return m_handle; }
    bool IsLoaded() const { return m_loaded; }
    bool IsUnloading() const { return m_unloading; }
    const std::vector<GameObject*>& Roots() const { return m_roots; }
    World& GetWorld() const { return *m_world; }

private:
    friend class World;
    friend class GameObject;
    World* m_world;
    std::string m_name;
    int m_handle;
    bool m_loaded = false;
    bool m_unloading = false;
    std::vector<GameObject*> m_roots;
};

// A service of the world stepped in one or more frame phases (physics, animators, input, drawing).
class WorldService {
public:
    virtual ~WorldService() = default;
    virtual void OnPhase(FramePhase /*phase*/, float /*deltaTime*/) {}
    // Called when a component is about to be destroyed, so services can drop references to it.
    virtual void OnComponentDestroyed(Component* /*component*/) {}
};

struct WorldOptions {
    // Folder of the asset index; empty: no assets (tests that build scenes in code).
    std::string assetsRoot;
};

class World {
public:
    explicit World(WorldOptions options = {});
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // The current world; throws std::logic_error when there is none.
    static World& Current();
    static World* CurrentOrNull();

    // ---- Objects ----
    // Creates an active object at the origin. Without a parent it joins the active scene.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Destruction of an object (and its descendants) completes at the end of the frame; with a delay it
    // completes at the end of the first frame at which `delay` seconds of scaled time have passed.
    void Destroy(GameObject* object, float delay = 0);
    // Destroys one component at once (disable and destroy hooks run now); its object stays.
    void DestroyComponent(Component* component);
    // Moves a root object (or the root of the given object's tree) into the persistent scene, which no
    // single load replaces.
    void DontDestroyOnLoad(GameObject* object);

    // Every live object in creation order (pending destruction included).
    std::vector<GameObject*> AllObjects() const;
    size_t ObjectCount() const { return m_objects.size(); }

    // First component that is a T in the loaded scenes (scenes in load order, the persistent scene last,
    // each scene's roots in order, depth first). Only active objects and enabled components unless
    // includeInactive.
    template <class T> T* FindComponent(bool includeInactive = false) const {
        T* found = nullptr;
        VisitLoaded(includeInactive, [&](const GameObject& o) {
            for (auto& c : o.Components()) {
                if (c->m_destroying || (!includeInactive && !c->Enabled()))
                    continue;
                if (auto* t = ComponentCast<T>(c.get())) {
                    found = t;
                    return false;
                }
            }
            return true;
        });
        return found;
    }
    template <class T> std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitLoaded(includeInactive, [&](const GameObject& o) {
            for (auto& c : o.Components())
                if (!c->m_destroying && (includeInactive || c->Enabled()))
                    if (auto* t = ComponentCast<T>(c.get()))
                        out.push_back(t);
            return true;
        });
        return out;
    }
    GameObject* FindObject(std::string_view name, bool includeInactive = false) const;
    // Visits the loaded scenes' objects in that order, depth first; the visitor returns false to stop.
    template <class Visit> void VisitLoaded(bool includeInactive, Visit&& visit) const {
        for (Scene* s : LoadOrder()) {
            const std::vector<GameObject*> roots = s->m_roots; // a visitor may change the roots
            for (GameObject* r : roots)
                if (!r->VisitDepthFirst(includeInactive, visit))
                    return;
        }
    }

    // ---- Scenes ----
    Scene& ActiveScene() const { return *m_activeScene; }
    Scene& PersistentScene() const { return *m_persistentScene; }
    std::vector<Scene*> LoadedScenes() const;
    Scene* FindScene(std::string_view name) const;
    // True if the asset index has a scene of that name.
    bool CanLoadScene(std::string_view name) const;
    // Requests a load; it completes at the start of the next frame. An unknown name logs an error and
    // returns false, changing nothing.
    bool LoadScene(std::string_view name, LoadSceneMode mode);
    // Starts unloading the first loaded scene of that name that is not already unloading; its objects
    // are destroyed in the destruction phase of the next frame. False if no loaded scene has that name.
    bool UnloadSceneAsync(std::string_view name);
    // The same for that very scene (one of several of the same name); false if it is not loaded, is
    // the persistent scene, or is unloading already.
    bool UnloadSceneAsync(Scene& scene);
    // An empty scene created now (tests, tools).
    Scene& CreateScene(std::string name);
    // Loads a scene file now, additively (tools, tests, the boot scene). Throws DataError.
    Scene& LoadSceneNow(std::string_view name);
    bool HasPendingSceneOperations() const { return !m_pendingLoads.empty() || !m_pendingUnloads.empty(); }

    // ---- Templates ----
    // A copy of a template under `parent` keeping the template's local layout (worldPositionStays false),
    // active and with its creation hooks run inside the call. Returns the copy's root.
    GameObject* Instantiate(const Template& tmpl, GameObject* parent = nullptr);
    // A copy of a live object's tree (its described fields copied). References inside the tree point to
    // the copy; references outside keep their targets.
    GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr,
                            bool worldPositionStays = false);
    template <class T> T* Instantiate(const T& component, GameObject* parent = nullptr) {
        GameObject* copy = Instantiate(component.Owner(), parent);
        return copy ? copy->GetComponent<T>() : nullptr;
    }

    AssetDatabase& Assets() const { return m_source->Assets(); }

    // ---- Time and the frame ----
    // Runs one frame of `unscaledDeltaTime` seconds (scaled by the time scale).
    void Step(double unscaledDeltaTime);
    // The same frame in parts, for a front end that must not stop for long and lets nothing else reach
    // the world in between: BeginStep starts it, each StepPart runs the next part (1: the scene loads;
    // 2: physics and the start hooks; 3: the rest) and answers true once the frame is over. Until
    // then the world is inside the frame (InFrame). A part that throws ends the frame there.
    void BeginStep(double unscaledDeltaTime);
    bool StepPart();
    long long FrameCount() const { return m_frame; }
    double Time() const { return m_time; }
    double UnscaledTime() const { return m_unscaledTime; }
    float DeltaTime() const { return m_deltaTime; }
    float UnscaledDeltaTime() const { return m_unscaledDeltaTime; }
    float TimeScale() const { return m_timeScale; }
    void SetTimeScale(float scale); // negative throws std::invalid_argument
    FramePhase Phase() const { return m_phase; }
    bool InFrame() const { return m_inFrame; }

    RoutineScheduler& Routines() { return m_routines; }

    // ---- Application life ----
    void SendApplicationPause(bool paused);
    // Runs the quit hooks on every live component, then tears the world down (destroy hooks run).
    void Quit();
    bool HasQuit() const { return m_quit; }
    // Destroys every object of every scene (destroy hooks run). The world stays usable.
    void DestroyEverything();

    // ---- Services ----
    // A service is found through a slot number per type, so that a lookup costs an index.
    template <class S> S& Service() {
        const size_t slot = ServiceSlot<S>();
        if (slot < m_serviceSlots.size() && m_serviceSlots[slot])
            return *static_cast<S*>(m_serviceSlots[slot]);
        auto it = m_services.find(std::type_index(typeid(S)));
        S* raw = nullptr;
        if (it == m_services.end()) {
            auto s = std::make_unique<S>(*this);
            raw = s.get();
            m_serviceOrder.push_back(raw);
            m_services.emplace(std::type_index(typeid(S)), std::move(s));
        } else {
            raw = static_cast<S*>(it->second.get());
        }
        if (slot >= m_serviceSlots.size())
            m_serviceSlots.resize(slot + 1, nullptr);
        m_serviceSlots[slot] = raw;
        return *raw;
    }
    template <class S> S* FindService() const {
        const size_t slot = ServiceSlot<S>();
        if (slot < m_serviceSlots.size() && m_serviceSlots[slot])
            return static_cast<S*>(m_serviceSlots[slot]);
        auto it = m_services.find(std::type_index(typeid(S)));
        return it == m_services.end() ? nullptr : static_cast<S*>(it->second.get());
    }

    // ---- Structure ----
    // A number that changes whenever the shape of the world may have changed: an object created,
    // destroyed or re-parented, siblings reordered, a component added or destroyed, a scene loaded or
    // unloaded. Caches of lookups (a rectangle's parent rectangle, its canvas, the objects a bot
    // watches) stay valid while it stays the same. Switching objects and components on and off does
    // not change it.
    unsigned long long StructureVersion() const { return m_structureVersion; }
    void TouchStructure() { ++m_structureVersion; }
    // A number that changes whenever an object is switched on or off or a component enabled or
    // disabled. Together with StructureVersion() it tells a cache of what is shown (the drawables a
    // renderer keeps) that it is still right.
    unsigned long long ActivationVersion() const { return m_activationVersion; }
    void TouchActivation() { ++m_activationVersion; }

    // ---- Engine bookkeeping used by GameObject ----
    void RegisterComponent(Component* c);
    // A hook that throws leaves the exception to the caller; the innermost component whose creation
    // hook threw is kept for the scene builder, to name it (FailedCreateHook).
    void RunCreateHooks(Component* c);

private:
    friend class GameObject;
    friend class Component;

    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
    };
    struct PendingDestroy {
        GameObject* object;
        double at;
    };

    // The loaded scenes, the persistent scene last.
    std::vector<Scene*> LoadOrder() const;
    // One part of the frame begun (see StepPart); true while parts are left.
    bool RunStepPart(int part);
    void CompleteSceneLoads();
    void RunStartPhase();
    void RunUpdatePhase(bool late);
    void RunDestructionPhase();
    void RunServices(FramePhase phase);
    void DestroyNow(GameObject* object);
    void DestroyTree(GameObject* object);
    void DestroyComponentNow(Component* c, bool alone);
    void UnloadNow(Scene& scene);
    Scene& MakeScene(std::string name);
    void AddRoot(Scene& scene, GameObject* object);
    void RemoveRoot(GameObject* object);
    void ReleaseDead();
    friend class SceneBuilder;

    // The component whose creation hook threw last, until the scene builder takes it.
    struct FailedHook {
        const GameObject* object = nullptr;
        std::string objectName;
        std::string type;
    };
    std::optional<FailedHook> m_failedHook;

    std::unique_ptr<SceneSource> m_source; // the asset index and the builder of its scenes
    std::vector<std::unique_ptr<Scene>> m_scenes;
    Scene* m_activeScene = nullptr;
    Scene* m_persistentScene = nullptr;
    int m_nextSceneHandle = 1;
    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<Component*> m_components; // creation order; null where destroyed
    std::vector<Component*> m_unstarted;  // not started yet, in creation order
    // Started, in creation order, less those whose OnUpdate (OnLateUpdate) is known to be the default.
    std::vector<Component*> m_updaters, m_lateUpdaters;
    unsigned long long m_nextComponentSerial = 0;
    bool m_deadComponents = false;                       // m_components holds nulls
    std::vector<std::unique_ptr<Component>> m_graveyard; // destroyed alone, released at a safe point
    bool m_deadObjects = false;
    long long m_nextSerial = 0;
    std::vector<PendingLoad> m_pendingLoads;
    std::vector<Scene*> m_pendingUnloads; // requested this frame; unload next frame
    std::vector<Scene*> m_unloadingNow;
    std::vector<PendingDestroy> m_pendingDestroys;
    std::map<std::type_index, std::unique_ptr<WorldService>> m_services;
    std::vector<WorldService*> m_serviceOrder;
    mutable std::vector<WorldService*> m_serviceSlots; // by ServiceSlot<S>()
    unsigned long long m_structureVersion = 0;
    unsigned long long m_worldMatrices = 0; // serial numbers of the objects' cached world matrices
    unsigned long long m_activationVersion = 0;

    static size_t NextServiceSlot();
    template <class S> static size_t ServiceSlot() {
        static const size_t slot = NextServiceSlot();
        return slot;
    }
    RoutineScheduler m_routines;

    long long m_frame = 0;
    double m_time = 0;
    double m_unscaledTime = 0;
    float m_deltaTime = 0;
    float m_unscaledDeltaTime = 0;
    float m_timeScale = 1;
    FramePhase m_phase = FramePhase::SceneLoads;
    bool m_inFrame = false;
    int m_stepPart = 0; // the next part of the frame begun
    bool m_quit = false;
    World* m_previousCurrent = nullptr;
};

// Conveniences for game code: the current world's clock.
struct Time {
    static float DeltaTime() { return World::Current().DeltaTime(); }
    static float UnscaledDeltaTime() { return World::Current().UnscaledDeltaTime(); }
    static double Now() { return World::Current().Time(); }
    static float TimeScale() { return World::Current().TimeScale(); }
    static void SetTimeScale(float s) { World::Current().SetTimeScale(s); }
    static long long FrameCount() { return World::Current().FrameCount(); }
};

} // namespace Engine
