/*
 * Exercises Pool against a live Engine::World: elements are copies of a template object that wait
 * inactive under a home parent and are handed out active as a requested component type. The
 * fixture gives each test a fresh world holding the template, the home parent and a second parent
 * to hand elements out to. Tests that destroy objects step the world before they count what is
 * left under the home parent.
 */
#include "gameplay/utils/Pool.h"

#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "game/SystemTypes.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using GVGameplay::Pool;

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vantage::RegisterSystemTypes();
        templateObject = world.CreateObject("Bullet");
        templateObject->AddComponent<Engine::Rigidbody>();
        sprite = templateObject->AddComponent<Engine::SpriteRenderer>();
        sprite->m_sprite = "sprites/bullet";
        home = world.CreateObject("PoolHome");
        // Away from the origin on purpose: a copy that kept its world position when parented would
        // show a shifted local position instead of (0, 0, 0).
        home->SetPosition({10, 0, 0});
        elsewhere = world.CreateObject("Elsewhere");
        elsewhere->SetPosition({0, 5, 0});
    }

    Engine::World world;
    Engine::GameObject* templateObject = nullptr;
    Engine::SpriteRenderer* sprite = nullptr;
    Engine::GameObject* home = nullptr;
    Engine::GameObject* elsewhere = nullptr;
};

TEST_F(PoolTest, FixedSizePoolHandsOutItsElementsThenNone) {
    Pool pool(false, sprite, 2, home);
    EXPECT_EQ(pool.IdleCount(), 2);
    ASSERT_EQ(home->ChildCount(), 2u);
    for (auto* idle : home->Children()) {
        EXPECT_EQ(idle->Name(), "Bullet");
        EXPECT_FALSE(idle->ActiveSelf());
        EXPECT_EQ(idle->LocalPosition(), (Engine::Vec3{0, 0, 0})); // local layout kept under the parent
    }

    auto* a = pool.GetElement<Engine::SpriteRenderer>(elsewhere, false);
    auto* b = pool.GetElement<Engine::SpriteRenderer>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, sprite);
    EXPECT_EQ(a->m_sprite, "sprites/bullet"); // the matching component of a copy
    EXPECT_TRUE(a->Owner().ActiveSelf());
    EXPECT_EQ(a->Owner().Parent(), elsewhere);
    EXPECT_EQ(b->Owner().Parent(), home); // no parent given: the default one
    // The pool may not grow and both of its elements are out, so the third request gives null
    // instead of a new copy.
    EXPECT_EQ(pool.GetElement<Engine::SpriteRenderer>(), nullptr);

    pool.ReturnElement(a);
    EXPECT_FALSE(a->Owner().ActiveSelf());
    EXPECT_EQ(a->Owner().Parent(), home);
    auto* again = pool.GetElement<Engine::SpriteRenderer>();
    EXPECT_EQ(again, a);
    EXPECT_TRUE(again->Owner().ActiveSelf());
}

TEST_F(PoolTest, ReturnedElementsComeBackOldestFirst) {
    Pool pool(false, sprite, 2, home);
    auto* a = pool.GetElement<Engine::SpriteRenderer>();
    auto* b = pool.GetElement<Engine::SpriteRenderer>();
    // Returned in the reverse of the order they were handed out, so b has waited longest. A
    // last-in, first-out pool would give a first and fail here.
    pool.ReturnElement(b);
    pool.ReturnElement(a);
    EXPECT_EQ(pool.GetElement<Engine::SpriteRenderer>(), b);
    EXPECT_EQ(pool.GetElement<Engine::SpriteRenderer>(), a);
}

TEST_F(PoolTest, GrowingPoolCopiesTheTemplateUnderItsOwnName) {
    Pool pool(true, sprite, 0, home);
    EXPECT_EQ(pool.IdleCount(), 0);
    EXPECT_EQ(home->ChildCount(), 0u);
    // With no idle elements and growing allowed, each request has to make a copy. The name checked
    // below is the template's exact name, with no suffix.
    auto* a = pool.GetElement<Engine::SpriteRenderer>(elsewhere, true);
    auto* b = pool.GetElement<Engine::SpriteRenderer>(elsewhere, true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Owner().Name(), "Bullet");
    EXPECT_EQ(a->Owner().Parent(), elsewhere);
    EXPECT_TRUE(a->Owner().ActiveSelf());
}

TEST_F(PoolTest, ClearDestroysOnlyIdleElements) {
    Pool pool(false, sprite, 3, home);
    auto* out = pool.GetElement<Engine::SpriteRenderer>(elsewhere, false);
    // Held across the step so that the check below sees whether the element in use outlived Clear.
    Engine::Ref<Engine::SpriteRenderer> outRef(out);
    pool.Clear();
    EXPECT_EQ(pool.IdleCount(), 0);
    world.Step(1.0 / 60);
    EXPECT_EQ(home->ChildCount(), 0u);
    EXPECT_NE(outRef, nullptr);
    EXPECT_EQ(pool.GetElement<Engine::SpriteRenderer>(), nullptr);
}

TEST_F(PoolTest, WrongTypesAndMissingElementsFailClearly) {
    Pool pool(false, sprite, 1, home);
    // The template does own a Rigidbody, but the pool was built on the SpriteRenderer. The failed
    // cast must not use up the element, hence the count of 1 afterwards.
    EXPECT_THROW(pool.GetElement<Engine::Rigidbody>(), std::bad_cast);
    EXPECT_EQ(pool.IdleCount(), 1); // still idle
    EXPECT_THROW(pool.ReturnElement(nullptr), std::invalid_argument);
    EXPECT_THROW(Pool(true, nullptr, 1, home), std::invalid_argument);

    // An idle element destroyed by someone else simply leaves the queue.
    world.Destroy(home->GetChild(0));
    world.Step(1.0 / 60);
    EXPECT_EQ(pool.IdleCount(), 0);
    EXPECT_EQ(pool.GetElement<Engine::SpriteRenderer>(), nullptr);
}

} // namespace
