// Singleton components: lookup, creation, one-time initialisation, duplicates and the quitting flag.
#include "base/MonoSingleton.h"
#include "base/RoutineHelper.h"
#include "engine/platform/StaticResets.h"

#include <gtest/gtest.h>

namespace SingletonTest {

// Exercises the singleton base class through small types: Counter counts its Init calls, Other
// shows that state is kept per type, and Base with its two subclasses serves the typed lookup.
// Registration, the initialised flag and the quitting flag are static and outlive a World, so the
// fixture resets them before and after each test. The s_inits counters are not covered by that
// reset and are zeroed by hand. Each test then makes its own World for the instances to live in.
class Counter : public GVCore::Utils::MonoSingleton<Counter> {
public:
    static inline int s_inits = 0;
    int m_value = 0;

protected:
    void Init() override { ++s_inits; }
};

class Other : public GVCore::Utils::MonoSingleton<Other> {
protected:
    void Init() override {}
};

class Base : public GVCore::Utils::MonoSingleton<Base> {
public:
    static inline int s_inits = 0;

protected:
    void Init() override { ++s_inits; }
};
// Derived and Unrelated share the single registration of Base, so when one is registered a lookup
// for the other finds an instance of the wrong type.
class Derived : public Base {};
class Unrelated : public Base {};

class MonoSingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::StaticResets::ResetAll();
        Counter::s_inits = 0;
        Base::s_inits = 0;
    }
    void TearDown() override { SetUp(); }
};

TEST_F(MonoSingletonTest, FirstLookupCreatesANamedTemporaryInstanceAndInitialisesOnce) {
    Engine::World world;
    Counter* a = Counter::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Owner().Name(), "SingletonTest.Counter");
    EXPECT_TRUE(Counter::isTemporaryInstance());
    EXPECT_EQ(Counter::Instance(), a);
    EXPECT_EQ(Counter::s_inits, 1);
    EXPECT_EQ(a->Owner().GetScene(), &world.PersistentScene()) << "survives scene loads";
}

TEST_F(MonoSingletonTest, AnInstanceAlreadyInTheSceneIsFoundNotCreated) {
    Engine::World world;
    Counter::ResetForTests(); // the component's own creation hook registers it
    Engine::GameObject* obj = world.CreateObject("Managers");
    // Adding the component registers it straight away, so the lookup below returns this one and
    // does not mark it as temporary.
    Counter* placed = obj->AddComponent<Counter>();
    EXPECT_EQ(Counter::Instance(), placed);
    EXPECT_FALSE(Counter::isTemporaryInstance());
    EXPECT_EQ(Counter::s_inits, 1);
}

TEST_F(MonoSingletonTest, ADuplicateComponentRemovesItselfAtOnceAndKeepsItsObject) {
    Engine::World world;
    Counter* first = Counter::Instance();
    first->m_value = 7;
    Engine::GameObject* obj = world.CreateObject("Second");
    // The duplicate is already gone when AddComponent returns. A Ref compares equal to null for a
    // destroyed component, which a raw pointer would not show.
    Engine::Ref<Counter> dup(obj->AddComponent<Counter>());
    EXPECT_EQ(dup, nullptr);
    EXPECT_TRUE(obj->IsAlive());
    EXPECT_EQ(obj->GetComponent<Counter>(), nullptr);
    EXPECT_EQ(Counter::Instance()->m_value, 7);
    EXPECT_EQ(Counter::s_inits, 1);
}

TEST_F(MonoSingletonTest, AReplacementAfterDestructionIsNeitherInitialisedNorKeptAcrossLoads) {
    Engine::World world;
    Counter* first = Counter::Instance();
    world.Destroy(&first->Owner());
    world.Step(1.0 / 60);
    Counter* second = Counter::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->Owner().Name(), "");
    // Initialisation is tracked per type and not per instance, so the replacement skips Init and
    // stays in the active scene, where the first instance was in the persistent one.
    EXPECT_EQ(Counter::s_inits, 1);
    EXPECT_EQ(second->Owner().GetScene(), &world.ActiveScene());
}

TEST_F(MonoSingletonTest, QuittingStopsCreationPerType) {
    Engine::World world;
    Counter* c = Counter::Instance();
    Other::Instance();
    // Calling the hook directly, instead of quitting the world, raises the flag of Counter alone,
    // so Other can still be looked up at the end.
    c->OnApplicationQuit(); // the quit hook of Counter only
    EXPECT_EQ(Counter::Instance(), c) << "a live instance is still returned";
    world.Destroy(&c->Owner());
    world.Step(1.0 / 60);
    // Counted after the old instance is gone, so a difference can only come from the lookup that
    // follows.
    const size_t objects = world.ObjectCount();
    EXPECT_EQ(Counter::Instance(), nullptr);
    EXPECT_EQ(world.ObjectCount(), objects) << "nothing created while quitting";
    EXPECT_FALSE(Other::IsQuitting());
    EXPECT_NE(Other::Instance(), nullptr);
}

TEST_F(MonoSingletonTest, WorldQuitSetsEveryFlagBeforeTeardown) {
    Engine::World world;
    Counter::Instance();
    Other::Instance();
    world.Quit();
    EXPECT_TRUE(Counter::IsQuitting());
    EXPECT_TRUE(Other::IsQuitting());
    EXPECT_EQ(Counter::Instance(), nullptr);
}

TEST_F(MonoSingletonTest, OneResetForgetsEverySingletonMadeSoFarTheirInitialisationAndQuittingToo) {
    {
        // The inner scope destroys this world before the reset, leaving only the static state,
        // with its quitting flags raised, for ResetAll to clear.
        Engine::World world;
        Counter::Instance()->m_value = 7;
        Other::Instance();
        world.Quit();
    }
    Engine::StaticResets::ResetAll();
    EXPECT_FALSE(Counter::IsInitialized());
    EXPECT_FALSE(Other::IsInitialized());
    EXPECT_FALSE(Counter::IsQuitting());
    EXPECT_EQ(Counter::Registered(), nullptr);
    Engine::World world;
    Counter* again = Counter::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_value, 0);
    // One Init from the first world plus one from this world gives 2, because ResetAll leaves the
    // test's own counter alone.
    EXPECT_EQ(Counter::s_inits, 2) << "the next game's instance runs Init again";
    EXPECT_EQ(again->Owner().GetScene(), &world.PersistentScene());
}

TEST_F(MonoSingletonTest, TypedLookupCreatesTheDerivedTypeAndChecksTheRegisteredOne) {
    {
        Engine::World world;
        // With nothing registered, the lookup creates the requested subclass and registers it as
        // the instance of Base, so Base::Instance() returns the same object.
        Derived* d = Base::GetTypedInstance<Derived>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Owner().Name(), "SingletonTest.Derived");
        EXPECT_EQ(Base::s_inits, 1) << "the creation hook initialises";
        EXPECT_EQ(Base::Instance(), d);
        // A registered instance of another type is neither replaced nor returned as null: the
        // lookup throws.
        EXPECT_THROW(Base::GetTypedInstance<Unrelated>(), std::bad_cast);
    }
    Base::ResetForTests();
    Engine::World world;
    // The second half covers an instance placed by hand: adding the component registers it, and
    // the typed lookup accepts it because the type matches.
    world.CreateObject("Placed")->AddComponent<Derived>();
    EXPECT_NE(Base::GetTypedInstance<Derived>(), nullptr);
}

// Has no end of its own and runs until it is stopped. It counts before its first wait, so the
// number is 1 as soon as Run returns and grows by one with each step. The int must outlive the
// routine, which writes through the pointer.
Engine::Routine CountFrames(int* n) {
    for (;;) {
        ++*n;
        co_await Engine::NextFrame{};
    }
}

TEST_F(MonoSingletonTest, RoutineHelperRunsAndStopsRoutinesForPlainCode) {
    GVCore::Utils::RoutineHelper::ResetForTests();
    Engine::World world;
    int n = 0;
    auto handle = GVCore::Utils::RoutineHelper::Instance()->Run(CountFrames(&n));
    EXPECT_EQ(n, 1);
    world.Step(1.0 / 60);
    EXPECT_EQ(n, 2);
    GVCore::Utils::RoutineHelper::Instance()->Stop(handle);
    world.Step(1.0 / 60);
    EXPECT_EQ(n, 2);
    GVCore::Utils::RoutineHelper::ResetForTests();
}

TEST_F(MonoSingletonTest, ImageRequestsAreCancelledOnDestruction) {
    Engine::World world;
    std::vector<std::string> cancelled;
    // Only the cancel handler is installed, and it records the key of each cancelled request.
    GVCore::Utils::WebImageLoader::SetHandlers(nullptr,
                                               [&](const std::string& k) { cancelled.push_back(k); });
    Counter* c = Counter::Instance();
    c->ImageRequest("https://example.invalid/a.png", nullptr, nullptr, nullptr, "a", 5);
    // A request with an empty key is not cancelled by key, so of the three only "a" and "c" are
    // reported.
    c->ImageRequest("https://example.invalid/b.png", nullptr, nullptr, nullptr, "", 5);
    c->ImageRequest("https://example.invalid/c.png", nullptr, nullptr, nullptr, "c", 5);
    world.Destroy(&c->Owner());
    world.Step(1.0 / 60);
    EXPECT_EQ(cancelled, (std::vector<std::string>{"a", "c"}));
    // The handler holds a reference to the local vector, so it is removed before the vector goes
    // out of scope.
    GVCore::Utils::WebImageLoader::SetHandlers(nullptr, nullptr);
}

} // namespace SingletonTest
