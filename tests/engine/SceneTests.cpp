// The engine core: hook order, the frame, routines, handles, scene files and templates.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Json.h"
#include "engine/platform/Log.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace Engine;

namespace {

// Every hook and routine step is appended here as "label:hook", so tests can check the order.
std::vector<std::string> g_trace;

// Logs its hooks to g_trace under a label that tests set to tell instances apart. Its fields and
// Ping are registered, so scene files can fill it and InvokeMethod can call it.
class Recorder : public Component {
public:
    // The default shows up in create and enable entries, since AddComponent runs both before the
    // caller can set a label. A label from a scene file is in place before those hooks.
    std::string m_label = "r";
    float m_speed = 1;
    std::vector<int> m_values;
    Ref<GameObject> m_target;

    // The strings are the names that scene files and InvokeMethod use. Renaming one here breaks
    // the fixtures that mention it, even though the code still compiles.
    static void Describe(Fields<Recorder>& f) {
        f.Field("m_label", &Recorder::m_label)
            .Field("m_speed", &Recorder::m_speed)
            .Field("m_values", &Recorder::m_values)
            .Field("m_target", &Recorder::m_target);
        f.Method("Ping", &Recorder::Ping);
    }
    void Ping() { Log("ping"); }
    void Log(const std::string& what) { g_trace.push_back(m_label + ":" + what); }

    void OnCreate() override { Log("create"); }
    void OnEnable() override { Log("enable"); }
    void OnStart() override { Log("start"); }
    void OnUpdate() override {
        if (m_logUpdates)
            Log("update");
    }
    void OnLateUpdate() override {
        if (m_logUpdates)
            Log("late");
    }
    void OnDisable() override { Log("disable"); }
    void OnDestroy() override { Log("destroy"); }
    void OnApplicationQuit() override { Log("quit"); }
    // Off by default, so frames add no update entries to traces that are about other hooks. It is
    // not among the described fields, so tests set it in code.
    bool m_logUpdates = false;
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        TypeRegistry::Global().RegisterComponent<Recorder>("Recorder");
        // The trace outlives a test, so whatever an earlier test left in it would show up in this
        // one.
        g_trace.clear();
    }
    // Hands over the trace and leaves it empty, so each check covers what happened since the last
    // call.
    static std::vector<std::string> Take() { return std::exchange(g_trace, {}); }
};

using Trace = std::vector<std::string>;

TEST_F(SceneTest, HooksRunInOrderAroundTheFrame) {
    World world;
    GameObject* go = world.CreateObject("A");
    auto* r = go->AddComponent<Recorder>();
    r->m_label = "a";
    // Creation and enable run inside AddComponent (the label was still the default then).
    EXPECT_EQ(Take(), (Trace{"r:create", "r:enable"}));
    r->m_logUpdates = true;
    // The start hook waits for the first frame and then runs ahead of that frame's update.
    world.Step(1.0 / 60);
    EXPECT_EQ(Take(), (Trace{"a:start", "a:update", "a:late"}));
    go->SetActive(false);
    EXPECT_EQ(Take(), (Trace{"a:disable"}));
    world.Step(1.0 / 60);
    EXPECT_TRUE(Take().empty());
    // Waking again enables the component but does not create or start it a second time.
    go->SetActive(true);
    EXPECT_EQ(Take(), (Trace{"a:enable"}));
    world.Destroy(go);
    EXPECT_TRUE(Take().empty()) << "destruction waits for the end of the frame";
    // Taken after Destroy but before the frame ends, while the object is still alive. The handle
    // notices the death in the following step, whereas the plain pointer r must not be used after
    // it.
    Ref<Recorder> handle(r);
    world.Step(1.0 / 60);
    // An object marked for destruction still gets this frame's update and late update before it is
    // taken down.
    EXPECT_EQ(Take(), (Trace{"a:update", "a:late", "a:disable", "a:destroy"}));
    EXPECT_EQ(handle, nullptr);
    EXPECT_THROW(handle->Ping(), DeadReferenceError);
}

TEST_F(SceneTest, InactiveObjectWakesOnFirstActivation) {
    World world;
    GameObject* parent = world.CreateObject("P");
    parent->SetActive(false);
    GameObject* child = world.CreateObject("C", parent);
    // Under an inactive parent even the create hook is put off. The child's own flag is on, but
    // the parent decides.
    child->AddComponent<Recorder>();
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Trace{"r:create", "r:enable"}));
}

TEST_F(SceneTest, DestroyingAComponentAloneIsImmediate) {
    World world;
    GameObject* go = world.CreateObject("A");
    auto* r = go->AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    Take();
    // Unlike Destroy on an object, this runs the hooks before it returns. From here on r points to
    // a dead component, so the test asks the handle instead.
    world.DestroyComponent(r);
    EXPECT_EQ(Take(), (Trace{"r:disable", "r:destroy"}));
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(go->IsAlive());
}

// A routine with two trace entries and one wait between them. The name is taken by value because
// the coroutine frame must own it: a reference to the caller's temporary would dangle after the
// first wait. The flag is read for kind 3 and must then be non-null and outlive the routine.
Routine Steps(std::string name, int waitKind, bool* flag = nullptr) {
    g_trace.push_back(name + ":first");
    switch (waitKind) {
    case 0:
        co_await NextFrame{};
        break;
    case 1:
        co_await EndOfFrame{};
        break;
    case 2:
        co_await Seconds{0.05};
        break;
    case 3:
        // Captures the pointer by value, so the condition sees later changes to the caller's
        // variable.
        co_await Until{[flag] { return *flag; }};
        break;
    }
    g_trace.push_back(name + ":second");
}

TEST_F(SceneTest, RoutineFirstStepRunsInsideTheStartCall) {
    World world;
    auto* r = world.CreateObject("A")->AddComponent<Recorder>();
    Take();
    // StartRoutine runs the body up to its first wait before it returns, so "x:first" is there
    // without a frame.
    RoutineHandle h = r->StartRoutine(Steps("x", 0));
    EXPECT_EQ(Take(), (Trace{"x:first"}));
    EXPECT_TRUE(h.IsRunning());
    world.Step(1.0 / 60);
    // The component's start hook comes before its routines resume, even when the routine was
    // started earlier.
    EXPECT_EQ(Take(), (Trace{"r:start", "x:second"}));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(SceneTest, EachWaitKindResumesWhenDue) {
    World world;
    auto* r = world.CreateObject("A")->AddComponent<Recorder>();
    r->m_label = "a";
    r->m_logUpdates = true;
    // Uses up the start hook, so the traces below hold just updates and routine steps.
    world.Step(1.0 / 60);
    Take();

    // End of frame: after the late update of the same frame.
    r->StartRoutine(Steps("eof", 1));
    world.Step(1.0 / 60);
    EXPECT_EQ(Take(), (Trace{"eof:first", "a:update", "a:late", "eof:second"}));

    // Scaled seconds: 0.05 s at 1/60 s a frame is the third frame; a time scale of 0 stops it.
    r->StartRoutine(Steps("sec", 2));
    Take();
    world.SetTimeScale(0);
    // Five frames at scale 0 would be 0.083 s of unscaled time, enough to end the wait if it
    // counted real time.
    for (int i = 0; i < 5; ++i)
        world.Step(1.0 / 60);
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "sec:second"), 0);
    world.SetTimeScale(1);
    // Two frames at scale 1 make 0.033 s, short of 0.05. The third reaches it. The trace is not
    // emptied in between, so the counts cover the whole wait.
    world.Step(1.0 / 60);
    world.Step(1.0 / 60);
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "sec:second"), 0);
    world.Step(1.0 / 60);
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "sec:second"), 1);

    // A condition: checked from the next frame, after the updates.
    bool go = true;
    // The condition is true from the beginning, yet the routine still waits for the next frame.
    // There it resumes between the updates and the late updates.
    r->StartRoutine(Steps("cond", 3, &go));
    Take();
    world.Step(1.0 / 60);
    EXPECT_EQ(Take(), (Trace{"a:update", "cond:second", "a:late"}));
}

TEST_F(SceneTest, StoppedAndDeactivatedRoutinesNeverResume) {
    World world;
    GameObject* obj = world.CreateObject("A");
    auto* r = obj->AddComponent<Recorder>();
    Take();
    RoutineHandle stopped = r->StartRoutine(Steps("stopped", 0));
    r->StopRoutine(stopped);
    r->StopRoutine(stopped); // harmless twice
    RoutineHandle orphan = r->StartRoutine(Steps("orphan", 0));
    // Deactivating the object ends its routines for good. Switching it on again does not revive
    // them, so whoever needs one must start it anew.
    obj->SetActive(false);
    EXPECT_FALSE(orphan.IsRunning());
    obj->SetActive(true);
    for (int i = 0; i < 3; ++i)
        world.Step(1.0 / 60);
    for (auto& line : Take())
        EXPECT_EQ(line.find(":second"), std::string::npos) << line;
    // An empty Routine holds no coroutine to run, and the call reports that instead of returning a
    // handle.
    EXPECT_THROW(r->StartRoutine(Routine{}), std::invalid_argument);
}

Routine Inner() {
    g_trace.push_back("inner:first");
    co_await NextFrame{};
    g_trace.push_back("inner:second");
}
// Waiting on another routine starts it at once and continues here when it has ended, without
// losing a frame between the two.
Routine Outer() {
    g_trace.push_back("outer:first");
    co_await Inner();
    g_trace.push_back("outer:after");
}

TEST_F(SceneTest, NestedRoutineRunsToCompletionBeforeItsCaller) {
    World world;
    auto* r = world.CreateObject("A")->AddComponent<Recorder>();
    Take();
    r->StartRoutine(Outer());
    EXPECT_EQ(Take(), (Trace{"outer:first", "inner:first"}));
    // Inner ends in this frame and Outer goes on in the same one, so both entries come from a
    // single step.
    world.Step(1.0 / 60);
    EXPECT_EQ(Take(), (Trace{"r:start", "inner:second", "outer:after"}));
}

// Nested routines that end at once, and nesting many frames deep: control moves between the frames
// without growing the stack, in order, within the frame.
Routine Leaf(int* count) {
    ++*count;
    co_return;
}
// Counts on the way back up, once for each level including 0: Deep(2000) adds 2001.
Routine Deep(int depth, int* count) {
    if (depth > 0)
        co_await Deep(depth - 1, count);
    ++*count;
}
// Covers two ways of exhausting the stack: many children in a row that end at once, and one long
// chain of callers resumed one after another. Either would overflow it if resuming a caller were
// an ordinary nested call.
Routine ManyLeaves(int* count) {
    for (int i = 0; i < 100000; ++i)
        co_await Leaf(count);
    co_await Deep(2000, count);
    g_trace.push_back("many:done");
    co_await NextFrame{};
    g_trace.push_back("many:after");
}

TEST_F(SceneTest, NestedRoutinesThatEndAtOnceRunInOneFrameAtAnyDepth) {
    World world;
    auto* r = world.CreateObject("A")->AddComponent<Recorder>();
    Take();
    int count = 0;
    RoutineHandle h = r->StartRoutine(ManyLeaves(&count));
    // All of the counting is over before StartRoutine returns, since nothing up to "many:done"
    // waits for a frame.
    EXPECT_EQ(count, 100000 + 2001);
    EXPECT_EQ(Take(), (Trace{"many:done"}));
    world.Step(1.0 / 60);
    EXPECT_EQ(Take(), (Trace{"r:start", "many:after"}));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(SceneTest, SceneRequestedInFrameNArrivesAtNPlusOneAndStartsBeforeRoutines) {
    // The path is relative, so the tests have to run from the directory that contains
    // tests/fixtures.
    World world({.assetsRoot = "tests/fixtures/engine"});
    auto* host = world.CreateObject("Host")->AddComponent<Recorder>();
    host->m_label = "host";
    world.Step(1.0 / 60);
    Take();
    // A true result means that the request was accepted. The objects arrive in the next frame.
    ASSERT_TRUE(world.LoadScene("Two", LoadSceneMode::Additive));
    host->StartRoutine(Steps("wait", 0));
    EXPECT_EQ(world.FindObject("Root"), nullptr) << "nothing arrives before the next frame";
    world.Step(1.0 / 60);
    // The new objects go through create and enable one after the other, then their start hooks
    // run, and the routine resumes last. A routine may therefore rely on a scene it requested
    // having started.
    EXPECT_EQ(Take(), (Trace{"wait:first", "root:create", "root:enable", "child:create", "child:enable",
                             "root:start", "child:start", "wait:second"}));
    GameObject* child = world.FindObject("Child");
    ASSERT_NE(child, nullptr);
    auto* rc = child->GetComponent<Recorder>();
    EXPECT_FLOAT_EQ(rc->m_speed, 2.5f);
    EXPECT_EQ(rc->m_values, (std::vector<int>{1, 2, 3}));
    // Root's target is an object whose create hook runs after Root's own, so references cannot be
    // left to the order of the hooks.
    EXPECT_EQ(world.FindObject("Root")->GetComponent<Recorder>()->m_target.Get(), child);
    EXPECT_EQ(child->Position(), (Vec3{1, 2, 3}));
    // A plain search passes over inactive objects, and the second argument includes them.
    EXPECT_EQ(world.FindObject("Sleeper"), nullptr);
    EXPECT_NE(world.FindObject("Sleeper", true), nullptr);

    // True means that the unload was accepted. Asking again while it is under way is refused, and
    // the objects are still there after one more frame.
    ASSERT_TRUE(world.UnloadSceneAsync("Two"));
    EXPECT_FALSE(world.UnloadSceneAsync("Two")) << "already unloading";
    world.Step(1.0 / 60);
    EXPECT_NE(world.FindObject("Root", true), nullptr) << "unloads complete over the following frames";
    world.Step(1.0 / 60);
    EXPECT_EQ(world.FindObject("Root", true), nullptr);
}

// A frame run in parts (a front end that must not stop for long) runs exactly what one Step runs, in
// the same order, and stays inside the frame between its parts.
TEST_F(SceneTest, AFrameInPartsRunsAsOneStep) {
    // Indexed by the mode: the first trace is from one Step, the second from the same frame run in
    // parts.
    Trace traces[2];
    for (const bool parts : {false, true}) {
        World world({.assetsRoot = "tests/fixtures/engine"});
        world.CreateObject("Host")->AddComponent<Recorder>()->m_label = "host";
        // Gets the host's start hook out of the way in both modes before the compared frame.
        world.Step(1.0 / 60);
        Take();
        ASSERT_TRUE(world.LoadScene("Two", LoadSceneMode::Additive));
        if (!parts) {
            world.Step(1.0 / 60);
        } else {
            world.BeginStep(1.0 / 60);
            // Starts at 1 because the call that returns true ends the loop without running its
            // body: two unfinished parts and the final one make 3.
            int count = 1;
            while (!world.StepPart()) {
                ++count;
                EXPECT_TRUE(world.InFrame());
                // The refused Step leaves the frame in progress as it was, so the next part can
                // still run.
                EXPECT_THROW(world.Step(1.0 / 60), std::logic_error) << "a frame inside the frame";
            }
            EXPECT_EQ(count, 3);
            EXPECT_FALSE(world.InFrame());
            EXPECT_THROW(world.StepPart(), std::logic_error) << "no frame begun";
        }
        traces[parts] = Take();
        // One warm-up frame and one compared frame. The parts count as a single frame.
        EXPECT_EQ(world.FrameCount(), 2);
        EXPECT_NE(world.FindObject("Child"), nullptr);
    }
    EXPECT_EQ(traces[0], traces[1]);
    // Two empty traces would also be equal, so this keeps the comparison from passing on nothing.
    EXPECT_FALSE(traces[0].empty());
}

TEST_F(SceneTest, OnlyIndexedSceneNamesLoad) {
    World world({.assetsRoot = "tests/fixtures/engine"});
    // The names are compared with an index and not treated as paths. Going up a directory, an
    // absolute path, a folder prefix and the full file name all fail, even where such a file
    // exists.
    for (std::string name : {"Missing", "../x", "/etc/passwd", "scenes/Two", "Two.scene.json", ""}) {
        // A new capture for each name, so a message about an earlier one cannot satisfy the check.
        LogCapture log;
        EXPECT_FALSE(world.CanLoadScene(name)) << name;
        EXPECT_FALSE(world.LoadScene(name, LoadSceneMode::Additive)) << name;
        EXPECT_TRUE(log.Contains(LogType::Error, "'" + name + "'")) << name;
    }
    world.Step(1.0 / 60);
    // Just the scene the world began with: the refused requests left nothing queued for the frame.
    EXPECT_EQ(world.LoadedScenes().size(), 1u);
}

TEST_F(SceneTest, MalformedFilesAreRejectedNamingFileObjectAndField) {
    struct Case {
        const char* scene;
        std::vector<std::string> mentions;
    };
    // Each case lists the fragments its single error message must contain, so that someone editing
    // data can find the mistake from the log alone.
    const Case cases[] = {
        {"BadField", {"BadField.scene.json", "'Broken'", "Recorder.m_speed", "a number"}},
        {"BadRef", {"BadRef.scene.json", "'Pointer'", "m_target", "missing object 42"}},
        {"Cycle", {"Cycle.scene.json", "parent", "cycle"}},
        {"UnknownType", {"UnknownType.scene.json", "'Odd'", "components[0]", "NoSuchThing"}},
        {"Truncated", {"Truncated.scene.json", "not valid JSON"}},
    };
    World world({.assetsRoot = "tests/fixtures/engine"});
    for (const Case& c : cases) {
        LogCapture log;
        // The result is not checked, only printed on failure: a bad file may be refused here or in
        // the step below, and both are accepted.
        bool requested = world.LoadScene(c.scene, LoadSceneMode::Additive);
        world.Step(1.0 / 60);
        EXPECT_EQ(world.FindScene(c.scene), nullptr) << c.scene;
        // Asserted rather than expected, because the next line reads the first entry and needs one
        // to exist.
        ASSERT_EQ(log.Count(LogType::Error), 1u) << c.scene << " requested=" << requested;
        const std::string text = log.Entries().front().text;
        for (auto& m : c.mentions)
            EXPECT_NE(text.find(m), std::string::npos) << c.scene << ": '" << m << "' not in: " << text;
    }
    EXPECT_EQ(world.ObjectCount(), 0u) << "a rejected file leaves nothing behind";
}

TEST_F(SceneTest, TemplateCopiesKeepLocalLayoutAndInternalReferences) {
    World world({.assetsRoot = "tests/fixtures/engine"});
    GameObject* canvas = world.CreateObject("Canvas");
    canvas->SetPosition({100, 0, 0});
    auto tmpl = world.Assets().LoadTemplate("Prefabs/Panel");
    ASSERT_NE(tmpl, nullptr);
    // The path leads to the same template but is refused for containing "..", so an asset goes by
    // one spelling.
    EXPECT_EQ(world.Assets().LoadTemplate("Prefabs/../Prefabs/Panel"), nullptr);
    Take();
    // The template's local position (5, 0, 0) is kept under the canvas at x = 100, giving 105 in
    // the world.
    GameObject* copy = world.Instantiate(*tmpl, canvas);
    EXPECT_EQ(Take(), (Trace{"panel:create", "panel:enable"})) << "hooks run inside the call";
    EXPECT_EQ(copy->Parent(), canvas);
    EXPECT_EQ(copy->LocalPosition(), (Vec3{5, 0, 0}));
    EXPECT_EQ(copy->Position(), (Vec3{105, 0, 0}));
    EXPECT_NE(copy->Name(), "Panel");
    // The reference inside the template has been redirected to the copy's own label.
    auto* label = copy->GetComponent<Recorder>()->m_target.Get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Parent(), copy);

    // A copy of the live copy points at its own label, and the original is untouched.
    copy->GetComponent<Recorder>()->m_speed = 9;
    // A live object serves as a source too, and its present values are copied: the speed of 9 set
    // above, not the one in the file.
    GameObject* second = world.Instantiate(*copy);
    auto* rec = second->GetComponent<Recorder>();
    EXPECT_FLOAT_EQ(rec->m_speed, 9);
    EXPECT_EQ(rec->m_target->Parent(), second);
    EXPECT_NE(rec->m_target.Get(), label);
}

TEST_F(SceneTest, QuitRunsQuitHooksBeforeTeardown) {
    World world;
    world.CreateObject("A")->AddComponent<Recorder>()->m_label = "a";
    world.CreateObject("B")->AddComponent<Recorder>()->m_label = "b";
    Take();
    world.Quit();
    // Both quit hooks run before the first teardown, so a quit hook can still use other objects.
    // After that the objects go one at a time in creation order.
    EXPECT_EQ(Take(), (Trace{"a:quit", "b:quit", "a:disable", "a:destroy", "b:disable", "b:destroy"}));
}

TEST_F(SceneTest, SearchesFollowDepthFirstOrderAndActiveFlags) {
    World world;
    GameObject* root = world.CreateObject("root");
    GameObject* a = world.CreateObject("a", root);
    GameObject* a1 = world.CreateObject("a1", a);
    GameObject* b = world.CreateObject("b", root);
    // The labels repeat the object names, so a result tells where it was found.
    for (GameObject* o : {a1, b})
        o->AddComponent<Recorder>()->m_label = o->Name();
    // Depth first means that a1, below the first child, comes before b, although b is nearer to
    // the root.
    EXPECT_EQ(root->GetComponentInChildren<Recorder>()->m_label, "a1");
    // Hides a1 through its parent, while a1's own flag stays on.
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>()->m_label, "b");
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true)->m_label, "a1");
    EXPECT_EQ(world.FindComponent<Recorder>()->m_label, "b");
    EXPECT_EQ(world.FindComponents<Recorder>(true).size(), 2u);
    // a1 is below root, so the move would close a loop that no walk up the parents could leave.
    EXPECT_THROW(root->SetParent(a1), std::invalid_argument);
    EXPECT_THROW(root->GetChild(5), std::out_of_range);
}

// Look-ups by a base class and by an interface beside Component (which sits at another address in
// the object), asked again and again over components of several types in turn.
struct Listener {
    // Besides proper deletion, the virtual member makes the type polymorphic, which the cast back
    // from Listener to Component needs.
    virtual ~Listener() = default;
    int m_heard = 0;
};
class Plain : public Component {};
// Counts as a Recorder and as a Listener, so it must show up in the answers for both.
class Heard : public Recorder, public Listener {};
class HeardToo : public Plain, public Listener {};

// The reference answer: a plain cast on each component, keeping the order of the list.
template <class T> std::vector<T*> CastEach(const std::vector<Component*>& all) {
    std::vector<T*> out;
    for (Component* c : all)
        if (auto* t = dynamic_cast<T*>(c))
            out.push_back(t);
    return out;
}

TEST_F(SceneTest, LookUpsAnswerLikeACastForEveryTypeAsked) {
    World world;
    GameObject* go = world.CreateObject("A");
    // The list is in creation order, which is also the order the look-ups must answer in.
    std::vector<Component*> all{go->AddComponent<Plain>(), go->AddComponent<Heard>(),
                                go->AddComponent<Recorder>(), go->AddComponent<HeardToo>()};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The same questions come back every round over a changed set of components, so a
        // remembered answer that is no longer true would be caught.
        EXPECT_EQ(go->GetComponents<Listener>(), CastEach<Listener>(all));
        EXPECT_EQ(go->GetComponents<Recorder>(), CastEach<Recorder>(all));
        EXPECT_EQ(go->GetComponents<Plain>(), CastEach<Plain>(all));
        EXPECT_EQ(go->GetComponents<HeardToo>(), CastEach<HeardToo>(all));
        EXPECT_EQ(world.FindComponents<Listener>(), CastEach<Listener>(all));
        Listener* first = go->GetComponent<Listener>();
        ASSERT_NE(first, nullptr);
        first->m_heard = round + 1; // the very object, not a neighbouring address
        EXPECT_EQ(CastEach<Listener>(all).front()->m_heard, round + 1);
        // The next round asks without the first listener, and with a new one last.
        auto gone = std::find(all.begin(), all.end(), dynamic_cast<Component*>(first));
        ASSERT_NE(gone, all.end());
        // Destroyed at once, so the entry must leave the list before anything casts it again.
        world.DestroyComponent(*gone);
        all.erase(gone);
        // Adds a Heard in rounds 0 and 2 and a HeardToo in round 1. The static_cast gives both
        // branches a common pointer type.
        all.push_back(round % 2 ? static_cast<Component*>(go->AddComponent<HeardToo>())
                                : go->AddComponent<Heard>());
    }
}

// A component made in another's start hook starts in the same frame; one destroyed before its first
// frame never starts, and the list of those waiting to start forgets it.
class Starter : public Recorder {
public:
    // Used once, in the start hook, and left dangling afterwards. A start hook does not run twice,
    // so nothing reads it again.
    Component* m_victim = nullptr;
    void OnStart() override {
        Recorder::OnStart();
        // The label is set after AddComponent returns, so this component's create and enable
        // entries carry "r" and its start entry carries "made".
        Owner().AddComponent<Recorder>()->m_label = "made";
        if (m_victim)
            GetWorld().DestroyComponent(m_victim);
    }
};

TEST_F(SceneTest, StartHooksMayMakeAndDestroyComponentsThatHaveNotStarted) {
    World world;
    GameObject* go = world.CreateObject("A");
    auto* starter = go->AddComponent<Starter>();
    starter->m_label = "s";
    // Added after the starter, so it is still waiting when the starter's hook destroys it.
    auto* victim = go->AddComponent<Recorder>();
    victim->m_label = "v";
    starter->m_victim = victim;
    Take();
    world.Step(1.0 / 60);
    // The victim is disabled and destroyed without a start entry, while the component made in the
    // same hook starts before the frame ends.
    EXPECT_EQ(Take(), (Trace{"s:start", "r:create", "r:enable", "v:disable", "v:destroy", "made:start"}));
    world.Step(1.0 / 60);
    world.Step(1.0 / 60);
    EXPECT_TRUE(Take().empty());
    // The starter is a Recorder itself and the one it made is the second. The victim no longer
    // counts.
    EXPECT_EQ(go->GetComponents<Recorder>().size(), 2u);
}

TEST_F(SceneTest, SetParentKeepsOrDropsTheWorldPosition) {
    World world;
    GameObject* p = world.CreateObject("p");
    p->SetPosition({10, 0, 0});
    p->SetEulerAngles({0, 90, 0});
    GameObject* c = world.CreateObject("c");
    c->SetPosition({0, 0, 5});
    // With true the world position stays, so the local one has to absorb the parent's offset and
    // turn.
    c->SetParent(p, true);
    EXPECT_TRUE(ApproxEqual(c->Position(), Vec3{0, 0, 5}, 1e-4f));
    GameObject* d = world.CreateObject("d");
    d->SetPosition({0, 0, 5});
    d->SetParent(p, false);
    // With false, (0, 0, 5) is read as local: the yaw turns it into (5, 0, 0) and the parent adds
    // 10.
    EXPECT_TRUE(ApproxEqual(d->Position(), Vec3{15, 0, 0}, 1e-4f)) << "a yaw of 90 turns +z to +x";
}

// The world matrix worked out afresh, parent by parent, and a matrix's bits, for comparison.
Mat4 Afresh(const GameObject& o) {
    // Recomputes from local values up to the root with no use of stored matrices, multiplying the
    // parent on the left as a point goes through the child's transform first.
    const Mat4 own = Mat4::TRS(o.LocalPosition(), o.LocalRotation(), o.LocalScale());
    return o.Parent() ? Afresh(*o.Parent()) * own : own;
}
// Comparing bits is stricter than comparing floats, where -0.0 equals 0.0. The copy through memcpy
// is the permitted way to read a float's bits.
std::array<std::uint32_t, 16> Bits(const Mat4& m) {
    std::array<std::uint32_t, 16> bits;
    // Guards the copy: the array must match the matrix storage exactly in size.
    static_assert(sizeof(bits) == sizeof(m.m));
    std::memcpy(bits.data(), m.m.data(), sizeof(bits));
    return bits;
}

TEST_F(SceneTest, WorldMatricesFollowEveryChangeAboveThem) {
    World world;
    GameObject* root = world.CreateObject("root");
    GameObject* mid = world.CreateObject("mid", root);
    GameObject* leaf = world.CreateObject("leaf", mid);
    GameObject* other = world.CreateObject("other");
    other->SetLocalPosition({0, 7, 0});
    leaf->SetLocalPosition({1, 2, 3});
    // The changes build on one another: each acts on the hierarchy the previous ones left, so
    // their order matters.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"root moved",
         [&] {
             root->SetLocalPosition({4, 0, 0});
         }},
        {"root turned",
         [&] {
             root->SetLocalEulerAngles({0, 30, 0});
         }},
        {"mid scaled",
         [&] {
             mid->SetLocalScale({2, 2, 2});
         }},
        {"mid placed in the world",
         [&] {
             mid->SetPosition({0, 1, 0});
         }},
        {"mid turned in the world",
         [&] {
             mid->SetRotation(Quat::Euler({10, 0, 0}));
         }},
        {"mid under another parent", [&] { mid->SetParent(other, false); }},
        {"leaf looking somewhere",
         [&] {
             leaf->LookAt({5, 5, 5});
         }},
        {"a zero's sign changed",
         [&] {
             // The new position equals the old one by ==, so a setter that skipped equal values
             // would leave matrices with different bits.
             other->SetLocalPosition({-0.0f, 7, 0});
         }},
        {"mid back at the root", [&] { mid->SetParent(root, true); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        (void)leaf->Position(); // the matrices as they were, kept
        change();
        EXPECT_EQ(Bits(leaf->LocalToWorldMatrix()), Bits(Afresh(*leaf)));
        EXPECT_EQ(Bits(leaf->WorldToLocalMatrix()), Bits(Afresh(*leaf).Inverse()));
        // Checks the middle object as well, since a matrix refreshed for the leaf could hide a
        // stale one above it.
        EXPECT_EQ(Bits(mid->LocalToWorldMatrix()), Bits(Afresh(*mid)));
    }
}

TEST_F(SceneTest, UpdatesRunInCreationOrderWhateverOrderTheComponentsStarted) {
    World world;
    GameObject* late = world.CreateObject("late");
    // Makes the object created first the last to start, so creation order and start order differ.
    late->SetActive(false);
    auto* a = late->AddComponent<Recorder>();
    auto* b = world.CreateObject("b")->AddComponent<Recorder>();
    a->m_label = "a";
    b->m_label = "b";
    a->m_logUpdates = b->m_logUpdates = true;
    Take();
    world.Step(1.0 / 60);
    EXPECT_EQ(Take(), (Trace{"b:start", "b:update", "b:late"}));
    late->SetActive(true);
    Take();
    world.Step(1.0 / 60);
    // Having started a frame later, a still updates ahead of b. The late updates keep the same
    // order and begin when both updates are done.
    EXPECT_EQ(Take(), (Trace{"a:start", "a:update", "b:update", "a:late", "b:late"}));
    b->SetEnabled(false);
    // Take drops the disable and enable entries. The next frame shows that b is not started again
    // and the order is unchanged.
    b->SetEnabled(true);
    Take();
    world.Step(1.0 / 60);
    EXPECT_EQ(Take(), (Trace{"a:update", "b:update", "a:late", "b:late"}));
}

TEST_F(SceneTest, InvokeCallsRegisteredOperationsByName) {
    World world;
    auto* r = world.CreateObject("A")->AddComponent<Recorder>();
    Take();
    EXPECT_TRUE(Engine::InvokeMethod(*r, "Ping"));
    // An unknown name gives false, without an exception and without a trace entry.
    EXPECT_FALSE(Engine::InvokeMethod(*r, "Pong"));
    EXPECT_EQ(Take(), (Trace{"r:ping"}));
}

} // namespace

namespace {

class Finder : public Engine::Component {
public:
    Recorder* m_found = nullptr;
    // Searches while the scene is still being built, which works if the other object is already
    // visible to the world by then.
    void OnCreate() override { m_found = GetWorld().FindComponent<Recorder>(); }
};

// A component that cannot start without the rest of its game around it.
class Refuser : public Engine::Component {
public:
    void OnCreate() override { throw std::logic_error("no palette manager in the world"); }
};

// An exception from a creation hook while a file is built fails that file like a malformed field,
// naming the file, the object and the component, and leaves nothing of it in the world; the world goes on.
TEST_F(SceneTest, AThrowingCreationHookIsADataErrorNamingTheObject) {
    TypeRegistry::Global().RegisterComponent<Refuser>("Refuser");
    World world;
    // The failing object is a child of a sound one, so part of the scene has already been built
    // and woken when the exception comes.
    const Json doc = Json::parse(R"({"objects": [
        {"id": 1, "name": "Fine", "components": [{"type": "Recorder"}]},
        {"id": 7, "name": "Backdrop", "parent": 1, "components": [{"type": "Refuser"}]}]})");
    world.Assets().AddSceneDocument("Refused", doc);
    LogCapture log;
    // The request itself succeeds. The failure comes in the step below, where it is logged and
    // does not reach the caller.
    ASSERT_TRUE(world.LoadScene("Refused", LoadSceneMode::Additive));
    world.Step(1.0 / 60);
    EXPECT_EQ(world.FindScene("Refused"), nullptr);
    ASSERT_EQ(log.Count(LogType::Error), 1);
    const std::string text = log.Entries().front().text;
    for (const char* m : {"Refused", "object 'Backdrop' (id 7)", "Refuser", "no palette manager"})
        EXPECT_NE(text.find(m), std::string::npos) << "'" << m << "' not in: " << text;
    // Fine had been created and enabled, so it also gets disable and destroy. It has no start
    // entry, because the scene was gone before that point.
    EXPECT_EQ(Take(), (Trace{"r:create", "r:enable", "r:disable", "r:destroy"})) << "taken down again";
    world.Step(1.0 / 60);
    EXPECT_EQ(world.ObjectCount(), 0u);
    // A template copy fails the same way, to its caller.
    const Engine::Template tmpl("Refused.prefab.json", doc);
    // Instantiate has a caller waiting for the result, so the error is thrown as a DataError
    // instead of being logged.
    EXPECT_THROW(world.Instantiate(tmpl), DataError);
    world.Step(1.0 / 60);
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(SceneTest, ObjectsOfAnArrivingSceneFindEachOtherInTheirCreationHooks) {
    TypeRegistry::Global().RegisterComponent<Finder>("Finder");
    World world;
    world.Assets().AddSceneDocument(
        "Pair", Json::parse(R"({"objects": [{"id": 1, "name": "R", "components": [{"type": "Recorder"}]},
                                            {"id": 2, "name": "F", "components": [{"type": "Finder"}]}]})"));
    ASSERT_TRUE(world.LoadScene("Pair", LoadSceneMode::Additive));
    world.Step(1.0 / 60);
    auto* finder = world.FindComponent<Finder>();
    ASSERT_NE(finder, nullptr);
    // m_found was filled during the create hook, so this shows what the hook saw and not what a
    // search finds afterwards.
    EXPECT_EQ(finder->m_found, world.FindObject("R")->GetComponent<Recorder>());
}

} // namespace
