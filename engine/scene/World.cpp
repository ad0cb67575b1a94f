/*
 * Holds the scenes, objects, components and services of a world and drives them through the frame.
 * Step opens a frame with BeginStep and calls StepPart until its three parts are done: scene
 * loads, then physics and start hooks, then everything from the updates to destruction. Scene
 * loads, scene unloads and the destruction of objects are queued and carried out in their phase,
 * while a single component is destroyed at once. Destruction first runs hooks and marks things
 * dead; the memory goes later, in ReleaseDead, so that walks in progress can still read the
 * pointers they hold.
 */
#include "engine/scene/World.h"

#include "engine/platform/Log.h"
#include "engine/scene/DataError.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <stdexcept>

namespace Engine {

namespace {
World* s_current = nullptr;
}

World::World(WorldOptions options) {
    m_source = OpenSceneSource(options.assetsRoot);
    m_activeScene = &MakeScene("Untitled");
    m_activeScene->m_loaded = true;
    m_persistentScene = &MakeScene("DontDestroyOnLoad");
    m_persistentScene->m_loaded = true;
    // Worlds can nest: a new one becomes current and its destructor gives the place back to the
    // one before.
    m_previousCurrent = s_current;
    s_current = this;
}

World::~World() {
    // Objects go first, while the services are still there for their destroy hooks.
    DestroyEverything();
    m_routines.StopAll();
    m_serviceSlots.clear(); // lookups while services go find what is left, not what went
    m_serviceOrder.clear();
    m_services.clear();
    if (s_current == this)
        s_current = m_previousCurrent;
}

World& World::Current() {
    if (!s_current)
        throw std::logic_error("no engine world exists");
    return *s_current;
}

World* World::CurrentOrNull() {
    return s_current;
}

// The new scene does not count as loaded until the caller sets m_loaded. The vector holds
// pointers, so the returned reference survives its growth.
Scene& World::MakeScene(std::string name) {
    m_scenes.push_back(std::make_unique<Scene>(*this, std::move(name), m_nextSceneHandle++));
    return *m_scenes.back();
}

// ---- Objects ----

size_t World::NextServiceSlot() {
    // One counter for the whole process, shared by all worlds; being atomic, it gives no number
    // twice, even across threads.
    static std::atomic<size_t> next{0};
    return next++;
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
    TouchStructure();
    Scene& scene = parent ? *parent->m_scene : *m_activeScene;
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = obj.get();
    raw->m_serial = ++m_nextSerial;
    raw->m_scene = &scene;
    // The flat list owns every object whatever its place in the hierarchy; parents and scenes hold
    // plain pointers.
    m_objects.push_back(std::move(obj));
    if (parent) {
        raw->m_parent = parent;
        parent->m_children.push_back(raw);
    } else {
        AddRoot(scene, raw);
    }
    return raw;
}

void World::AddRoot(Scene& scene, GameObject* object) {
    TouchStructure();
    object->m_scene = &scene;
    scene.m_roots.push_back(object);
}

void World::RemoveRoot(GameObject* object) {
    TouchStructure();
    if (!object->m_scene)
        return;
    auto& roots = object->m_scene->m_roots;
    roots.erase(std::remove(roots.begin(), roots.end(), object), roots.end());
}

void World::Destroy(GameObject* object, float delay) {
    if (!object || !object->IsAlive() || object->m_pendingDestroy)
        return;
    if (delay <= 0) {
        object->m_pendingDestroy = true;
        TouchStructure();
    }
    // The due time is on the scaled clock: with delay 2 at time 10 it is 12, and a time scale of 0
    // holds it off. A delayed object is not marked as pending until its destruction begins.
    m_pendingDestroys.push_back(PendingDestroy{object, m_time + std::max(0.0f, delay)});
}

void World::DestroyComponent(Component* component) {
    if (!component || !component->IsAlive() || component->m_destroying)
        return;
    DestroyComponentNow(component, true);
}

void World::DestroyComponentNow(Component* c, bool alone) {
    // Set before any hook, so that a hook asking for the same destruction is turned away and
    // GetComponent passes this component by.
    c->m_destroying = true;
    TouchStructure();
    m_routines.StopAllOf(c);
    if (c->m_created && c->m_onEnableCalled) {
        c->m_onEnableCalled = false;
        c->OnDisable();
    }
    // A component whose creation hooks never began gets no OnDestroy either.
    if (c->m_created)
        c->OnDestroy();
    m_routines.StopAllOf(c); // routines the hooks may have started
    // The services hear of it while the component still counts as alive, so their Refs to it still
    // resolve.
    for (WorldService* s : m_serviceOrder)
        s->OnComponentDestroyed(c);
    c->MarkDestroyed();
    // The entry is set to null instead of erased, so the list does not shift under a walk;
    // ReleaseDead takes the nulls out.
    auto it = std::find(m_components.begin(), m_components.end(), c);
    if (it != m_components.end()) {
        *it = nullptr;
        m_deadComponents = true;
    }
    // With alone false the call comes from DestroyTree: the component stays in its object's list
    // and its memory goes with the object.
    if (alone) {
        // The memory goes at the end of the frame: the component may be running one of its own hooks.
        auto& list = c->m_owner->m_components;
        for (auto i = list.begin(); i != list.end(); ++i)
            if (i->get() == c) {
                m_graveyard.push_back(std::move(*i));
                list.erase(i);
                break;
            }
    }
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object || !object->IsAlive())
        return;
    // The whole tree moves, even when the call names a child, because only roots are listed in a
    // scene.
    GameObject* root = object->Root();
    if (root->m_scene == m_persistentScene)
        return;
    RemoveRoot(root);
    AddRoot(*m_persistentScene, root);
    std::function<void(GameObject*)> set = [&](GameObject* o) {
        o->m_scene = m_persistentScene;
        for (GameObject* c : o->m_children)
            set(c);
    };
    set(root);
}

std::vector<GameObject*> World::AllObjects() const {
    std::vector<GameObject*> out;
    out.reserve(m_objects.size());
    for (auto& o : m_objects)
        if (o->IsAlive())
            out.push_back(o.get());
    return out;
}

std::vector<Scene*> World::LoadOrder() const {
    std::vector<Scene*> order;
    for (auto& s : m_scenes)
        if (s.get() != m_persistentScene && s->m_loaded)
            order.push_back(s.get());
    order.push_back(m_persistentScene);
    return order;
}

GameObject* World::FindObject(std::string_view name, bool includeInactive) const {
    GameObject* found = nullptr;
    VisitLoaded(includeInactive, [&](const GameObject& o) {
        if (o.Name() == name) {
            found = const_cast<GameObject*>(&o);
            return false;
        }
        return true;
    });
    return found;
}

void World::RegisterComponent(Component* c) {
    TouchStructure();
    // Serials rise in order of registration; RunStartPhase merges its lists by them.
    c->m_serial = m_nextComponentSerial++;
    m_components.push_back(c);
    m_unstarted.push_back(c);
}

void World::RunCreateHooks(Component* c) {
    if (c->m_created)
        return;
    // Set before the hook, so that activating the object from inside OnCreate does not run it
    // twice.
    c->m_created = true;
    try {
        c->OnCreate();
        // OnCreate may have destroyed or disabled the component, switched its object off, or
        // already caused OnEnable through ActivateTree, so each is checked again.
        if (c->IsAlive() && !c->m_destroying && c->m_enabled && !c->m_onEnableCalled &&
            c->m_owner->ActiveInHierarchy()) {
            c->m_onEnableCalled = true;
            c->OnEnable();
        }
    } catch (...) {
        // Creation hooks can nest, and the exception passes through each level on its way out;
        // keeping the first record names the component that really failed.
        if (!m_failedHook)
            m_failedHook = FailedHook{c->m_owner, c->m_owner->Name(), c->TypeName()};
        throw;
    }
}

// ---- Scenes ----

std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : m_scenes)
        if (s.get() != m_persistentScene && s->m_loaded)
            out.push_back(s.get());
    return out;
}

Scene* World::FindScene(std::string_view name) const {
    // A scene waiting for its unload is no longer found by name, though LoadedScenes still lists
    // it.
    for (auto& s : m_scenes)
        if (s.get() != m_persistentScene && s->m_loaded && !s->m_unloading && s->m_name == name)
            return s.get();
    return nullptr;
}

bool World::CanLoadScene(std::string_view name) const {
    return m_source->HasScene(name);
}

bool World::LoadScene(std::string_view name, LoadSceneMode mode) {
    if (!CanLoadScene(name)) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded: it is not in the asset index");
        return false;
    }
    try {
        m_source->CheckScene(name); // parses and checks the file now, so a malformed one is refused at once
    } catch (const DataError& e) {
        Log::Error(std::string("Scene '") + std::string(name) + "' couldn't be loaded: " + e.what());
        return false;
    }
    // True means queued, not loaded: the scene is built by CompleteSceneLoads.
    m_pendingLoads.push_back(PendingLoad{std::string(name), mode});
    return true;
}

Scene& World::CreateScene(std::string name) {
    Scene& s = MakeScene(std::move(name));
    s.m_loaded = true;
    TouchStructure();
    return s;
}

Scene& World::LoadSceneNow(std::string_view name) {
    m_source->CheckScene(name); // a malformed file makes no scene
    Scene& scene = MakeScene(std::string(name));
    // The scene counts as loaded while its objects' creation hooks run, so that they can find each other.
    scene.m_loaded = true;
    TouchStructure();
    try {
        m_source->BuildScene(*this, scene, name);
    } catch (...) {
        // The half-built scene leaves the list before the error goes on to the caller.
        m_scenes.erase(
            std::find_if(m_scenes.begin(), m_scenes.end(), [&](auto& p) { return p.get() == &scene; }));
        throw;
    }
    return scene;
}

void World::CompleteSceneLoads() {
    // The queue is taken over first, so loads requested by hooks during this walk wait for the
    // next frame's.
    auto loads = std::move(m_pendingLoads);
    m_pendingLoads.clear();
    for (auto& load : loads) {
        if (load.mode == LoadSceneMode::Single) {
            // LoadedScenes returns a copy, which is needed because UnloadNow erases from m_scenes.
            // Unloading the last scene makes an empty "Untitled" one, and that stays active if the
            // load below fails.
            for (Scene* s : LoadedScenes())
                UnloadNow(*s);
        }
        try {
            Scene& scene = LoadSceneNow(load.name);
            if (load.mode == LoadSceneMode::Single || m_activeScene == nullptr)
                m_activeScene = &scene;
        } catch (const DataError& e) {
            Log::Error(std::string("Scene '") + load.name + "' couldn't be loaded: " + e.what());
        }
        if (!m_activeScene || !m_activeScene->m_loaded) {
            auto loaded = LoadedScenes();
            m_activeScene = loaded.empty() ? &CreateScene("Untitled") : loaded.front();
        }
    }
}

bool World::UnloadSceneAsync(std::string_view name) {
    Scene* s = FindScene(name);
    return s && UnloadSceneAsync(*s);
}

bool World::UnloadSceneAsync(Scene& scene) {
    if (&scene == m_persistentScene || !scene.m_loaded || scene.m_unloading)
        return false;
    // The flag keeps a scene from being queued twice.
    scene.m_unloading = true;
    m_pendingUnloads.push_back(&scene);
    return true;
}

void World::UnloadNow(Scene& scene) {
    TouchStructure();
    scene.m_unloading = true;
    // A copy, since DestroyNow takes each root out of the scene's list.
    std::vector<GameObject*> roots = scene.m_roots;
    for (GameObject* r : roots)
        if (r->IsAlive())
            DestroyNow(r);
    // Objects created into the scene by destroy hooks go too.
    while (!scene.m_roots.empty()) {
        GameObject* r = scene.m_roots.front();
        if (r->IsAlive())
            DestroyNow(r);
        else
            scene.m_roots.erase(scene.m_roots.begin());
    }
    scene.m_loaded = false;
    TouchStructure();
    // The active scene must not be left dangling: the first other loaded scene takes over, or a
    // new empty one.
    if (m_activeScene == &scene) {
        m_activeScene = nullptr;
        for (auto& s : m_scenes)
            if (s.get() != m_persistentScene && s->m_loaded) {
                m_activeScene = s.get();
                break;
            }
        if (!m_activeScene)
            m_activeScene = &CreateScene("Untitled");
    }
    // Both queues hold plain pointers, so the scene has to leave them before it is freed; a Single
    // load may unload a scene that was already queued.
    std::erase(m_pendingUnloads, &scene);
    std::erase(m_unloadingNow, &scene);
    m_scenes.erase(
        std::find_if(m_scenes.begin(), m_scenes.end(), [&](auto& p) { return p.get() == &scene; }));
}

// ---- Destruction ----

void World::DestroyNow(GameObject* object) {
    if (!object->IsAlive())
        return;
    Ref<GameObject> ref(object);
    object->m_pendingDestroy = true;
    TouchStructure();
    if (object->ActiveInHierarchy()) {
        // With this flag off the whole subtree reads as inactive, so a component added to it by a
        // hook does not run its creation hooks.
        object->m_activeSelf = false; // the tree is switched off first: disable hooks run, routines end
        object->DeactivateTree();
    }
    DestroyTree(object);
    // Last, so that destroy hooks still see the object in its place in the hierarchy.
    object->RemoveFromParent();
    object->m_scene = nullptr;
}

// Takes an object's components first, then its children, and marks the object dead after its
// subtree, so a child's OnDestroy still finds its parent alive.
void World::DestroyTree(GameObject* object) {
    object->m_pendingDestroy = true;
    TouchStructure();
    std::vector<Component*> comps;
    for (auto& c : object->m_components)
        comps.push_back(c.get());
    for (Component* c : comps)
        if (c->IsAlive() && !c->m_destroying)
            DestroyComponentNow(c, false);
    std::vector<GameObject*> children = object->m_children;
    for (GameObject* child : children)
        DestroyTree(child);
    object->MarkDestroyed();
    m_deadObjects = true;
}

void World::RunDestructionPhase() {
    // Destructions requested by hooks during this walk go into the emptied queue and wait for the
    // next phase.
    auto due = std::move(m_pendingDestroys);
    m_pendingDestroys.clear();
    for (auto& p : due) {
        // The margin absorbs rounding: at time 12 an entry due at 12.0000005 goes now, one due at
        // 12.1 is queued again.
        if (p.at > m_time + 1e-6) {
            m_pendingDestroys.push_back(p);
            continue;
        }
        if (p.object->IsAlive())
            DestroyNow(p.object);
    }
    // Unloads take two phases: a scene queued during frame 5 moves to m_unloadingNow at the end of
    // that frame and is destroyed at the end of frame 6.
    auto unloads = m_unloadingNow;
    m_unloadingNow = std::move(m_pendingUnloads);
    m_pendingUnloads.clear();
    for (Scene* s : unloads)
        UnloadNow(*s);
    ReleaseDead();
}

// Frees what was destroyed since the last call. The flags spare the passes over the lists when
// nothing has died.
void World::ReleaseDead() {
    if (m_deadComponents) {
        m_deadComponents = false;
        std::erase(m_components, nullptr);
        // Before their memory goes, with their objects' or the graveyard's.
        for (std::vector<Component*>* list : {&m_unstarted, &m_updaters, &m_lateUpdaters})
            std::erase_if(*list, [](const Component* c) { return !c->IsAlive(); });
    }
    if (m_deadObjects) {
        m_deadObjects = false;
        // Children are owned through the flat list too; release in one pass.
        std::erase_if(m_objects, [](const std::unique_ptr<GameObject>& o) { return !o->IsAlive(); });
    }
    m_graveyard.clear();
}

void World::DestroyEverything() {
    // Destroy hooks may create new objects, so the sweep repeats until none are left. The limit of
    // 16 passes ends it even if a hook creates another object each time.
    for (int pass = 0; pass < 16 && !m_objects.empty(); ++pass) {
        std::vector<Scene*> scenes;
        for (auto& s : m_scenes)
            scenes.push_back(s.get());
        for (Scene* s : scenes) {
            std::vector<GameObject*> roots = s->m_roots;
            for (GameObject* r : roots)
                if (r->IsAlive())
                    DestroyNow(r);
        }
        ReleaseDead();
    }
    m_pendingDestroys.clear();
    m_pendingLoads.clear();
    m_pendingUnloads.clear();
    m_unloadingNow.clear();
}

// ---- The frame ----

void World::SetTimeScale(float scale) {
    // Written as a negated comparison so that NaN is refused too; BeginStep tests the frame
    // duration the same way.
    if (!(scale >= 0))
        throw std::invalid_argument("time scale must be zero or more, not " + std::to_string(scale));
    m_timeScale = scale;
}

void World::RunServices(FramePhase phase) {
    m_phase = phase;
    // An index with the size read each time, so a service added during a call is reached in the
    // same phase.
    for (size_t i = 0; i < m_serviceOrder.size(); ++i)
        m_serviceOrder[i]->OnPhase(phase, m_deltaTime);
}

void World::RunStartPhase() {
    m_phase = FramePhase::Start;
    std::vector<Component*> started;
    // Components created by a start hook join the end of the list and start in this same walk.
    for (size_t i = 0; i < m_unstarted.size(); ++i) {
        Component* c = m_unstarted[i];
        // A component that is not ready stays in m_unstarted and is tried again each frame until
        // it is created, enabled and active.
        if (c->m_started || !c->m_created || !c->m_enabled || c->m_destroying || !c->IsAlive())
            continue;
        if (!c->m_owner->ActiveInHierarchy())
            continue;
        // Set before OnStart, so the hook runs once at most.
        c->m_started = true;
        started.push_back(c);
        c->OnStart();
    }
    if (started.empty())
        return; // the destroyed ones leave with ReleaseDead
    std::erase_if(m_unstarted, [](const Component* c) { return c->m_started || !c->IsAlive(); });
    // Both in creation order, and so the merge.
    const auto byCreation = [](const Component* a, const Component* b) { return a->m_serial < b->m_serial; };
    // A component may start long after it was created, so appending would break the order: with
    // serials 1, 2 and 5 updating, a late 3 is merged in to give 1, 2, 3, 5.
    for (std::vector<Component*>* list : {&m_updaters, &m_lateUpdaters}) {
        std::vector<Component*> merged;
        merged.reserve(list->size() + started.size());
        std::merge(list->begin(), list->end(), started.begin(), started.end(), std::back_inserter(merged),
                   byCreation);
        *list = std::move(merged);
    }
}

void World::RunUpdatePhase(bool late) {
    m_phase = late ? FramePhase::LateUpdate : FramePhase::Update;
    // The started components in creation order; those that start during the walk wait for the next.
    std::vector<Component*>& list = late ? m_lateUpdaters : m_updaters;
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Component* c = list[i];
        // The cheap flags come first; ActiveInHierarchy walks up the parents. Testing m_destroying
        // also covers components destroyed earlier in this walk, whose entries stay until
        // ReleaseDead.
        if ((late ? c->m_noLateUpdate : c->m_noUpdate) || !c->m_enabled || c->m_destroying ||
            !c->m_owner->ActiveInHierarchy())
            continue;
        if (late)
            c->OnLateUpdate();
        else
            c->OnUpdate();
    }
    // Those whose hook turned out to be the default one leave the list.
    std::erase_if(list, [late](const Component* c) { return late ? c->m_noLateUpdate : c->m_noUpdate; });
}

void World::Step(double unscaledDeltaTime) {
    BeginStep(unscaledDeltaTime);
    while (!StepPart()) {
    }
}

void World::BeginStep(double unscaledDeltaTime) {
    // A hook that calls Step would otherwise start a second frame within the first.
    if (m_inFrame)
        throw std::logic_error("World::Step called from inside a frame");
    if (!(unscaledDeltaTime >= 0))
        throw std::invalid_argument("frame duration must be zero or more");
    m_inFrame = true;
    m_stepPart = 0;
    ++m_frame;
    m_unscaledDeltaTime = static_cast<float>(unscaledDeltaTime);
    // Two clocks run side by side: 0.02 seconds at a time scale of 0.5 advance the unscaled time
    // by 0.02 and the scaled time by 0.01.
    m_deltaTime = static_cast<float>(unscaledDeltaTime * m_timeScale);
    m_unscaledTime += unscaledDeltaTime;
    m_time += unscaledDeltaTime * m_timeScale;
    m_routines.BeginFrame(m_frame, m_time);
}

// Runs the next part and returns true once the frame is complete, the reverse of RunStepPart,
// which returns true while parts remain.
bool World::StepPart() {
    if (!m_inFrame)
        throw std::logic_error("World::StepPart called outside a frame");
    // A part that throws ends the frame; one that returns leaves it open for the next part.
    try {
        if (RunStepPart(m_stepPart++))
            return false;
    } catch (...) {
        m_inFrame = false;
        throw;
    }
    m_inFrame = false;
    return true;
}

// The order of the phases is the contract of the frame. Objects from a scene load come first, so
// their components can start and update in the same frame. Start hooks precede updates, and
// routines resume between update and late update. Destruction comes last, so an object destroyed
// without delay during Update still gets its late update.
bool World::RunStepPart(int part) {
    switch (part) {
    case 0:
        m_phase = FramePhase::SceneLoads; // 1
        CompleteSceneLoads();
        RunServices(FramePhase::SceneLoads);
        return true;
    case 1:
        RunServices(FramePhase::Physics); // 2
        RunStartPhase();                  // 3
        return true;
    default:
        RunServices(FramePhase::Update); // 4: services first (input, event system), then components
        RunUpdatePhase(false);
        m_phase = FramePhase::Routines; // 5
        m_routines.ResumeFramePhase();
        RunServices(FramePhase::Animation); // 6
        RunUpdatePhase(true);               // 7
        RunServices(FramePhase::LateUpdate);
        RunServices(FramePhase::Draw);    // 8
        m_phase = FramePhase::EndOfFrame; // 9
        m_routines.ResumeEndOfFramePhase();
        m_phase = FramePhase::Destruction; // 10
        RunDestructionPhase();
        RunServices(FramePhase::Destruction);
        return false;
    }
}

// ---- Application life ----

void World::SendApplicationPause(bool paused) {
    // Copied as Refs because hooks may create or destroy components; the null entries of destroyed
    // ones become Refs to none and are skipped.
    std::vector<Ref<Component>> comps(m_components.begin(), m_components.end());
    for (auto& c : comps)
        if (c && c->m_created && !c->m_destroying)
            c->OnApplicationPause(paused);
}

void World::Quit() {
    if (m_quit)
        return;
    // Set before the hooks, so that a hook calling Quit again returns at once.
    m_quit = true;
    std::vector<Ref<Component>> comps;
    for (Component* c : m_components)
        if (c)
            comps.emplace_back(c);
    for (auto& c : comps)
        if (c && c->m_created && !c->m_destroying)
            c->OnApplicationQuit();
    // Comes after the whole walk, so each OnApplicationQuit runs before the teardown begins.
    DestroyEverything();
}

// ---- Templates ----

GameObject* World::Instantiate(const Template& tmpl, GameObject* parent) {
    // The copy joins its parent's scene, or the active scene when it has no parent.
    Scene& scene = parent ? *parent->m_scene : *m_activeScene;
    GameObject* root = m_source->Instantiate(*this, scene, tmpl, parent);
    // A copy is named apart from its template.
    root->SetName(root->Name() + " (copy)");
    return root;
}

GameObject* World::Instantiate(const GameObject& original, GameObject* parent, bool worldPositionStays) {
    if (!original.IsAlive())
        throw DeadReferenceError("Instantiate of a destroyed object");
    return m_source->Copy(*this, original, parent, worldPositionStays);
}

} // namespace Engine
