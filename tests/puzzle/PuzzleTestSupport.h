// Shared set-up of the puzzle tests: registered types, an in-memory preference store, clean event lists
// and singletons, and a world stepped at a fixed frame duration.
#pragma once

#include "base/GameplayEvents.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"
#include "game/GameManager.h"
#include "game/SystemTypes.h"
#include "puzzle/SimplePaletteManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace PuzzleTest {

// Counts the raises of one gameplay event while it is alive.
class EventCounter {
public:
    explicit EventCounter(Engine::Event<>& event) : m_event(&event) {
        m_event->Subscribe(this, &EventCounter::On);
    }
    ~EventCounter() { m_event->Unsubscribe(this, &EventCounter::On); }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;
    int Count() const { return m_count; }
    void On() { ++m_count; }

private:
    Engine::Event<>* m_event;
    int m_count = 0;
};

class PuzzleFixture : public ::testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60;

    void SetUp() override {
        Vantage::RegisterSystemTypes();
        m_store = Engine::PrefsStore::InMemory();
        Engine::Prefs::Install(m_store.get());
        Engine::Application::Reset();
        ResetStatics();
        m_world = std::make_unique<Engine::World>(Engine::WorldOptions{AssetsRoot()});
    }
    void TearDown() override {
        m_world.reset();
        ResetStatics();
        Engine::Prefs::Install(nullptr);
        Engine::Application::Reset();
    }
    // Folder of the test's data files; empty for tests that build everything in code.
    virtual std::string AssetsRoot() const { return {}; }

    static void ResetStatics() {
        GameplayEvents::ResetAllForTests();
        GameManager::ResetForTests();
        GVGameplay::SimplePaletteManager::ResetForTests();
    }

    Engine::World& World() { return *m_world; }
    void Step(double dt = FRAME) { m_world->Step(dt); }
    void Steps(int frames, double dt = FRAME) {
        for (int i = 0; i < frames; ++i)
            m_world->Step(dt);
    }

    // A registered game flow controller that never starts (so no level flow runs): for the parts that
    // look it up (route registration, the loaded level number).
    GameManager* IdleGameManager() {
        Engine::GameObject* obj = m_world->CreateObject("GameManager");
        GameManager* gm = obj->AddComponent<GameManager>();
        EXPECT_EQ(GameManager::Instance(), gm);
        gm->SetEnabled(false);
        return gm;
    }

private:
    std::unique_ptr<Engine::PrefsStore> m_store;
    std::unique_ptr<Engine::World> m_world;
};

} // namespace PuzzleTest
