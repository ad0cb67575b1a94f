// Shared set-up of the level tests: registered types, an in-memory preference store, clean events and
// singletons, and worlds over the shipped assets folder.
#pragma once

#include "app/levels/LevelChecker.h"
#include "base/GameplayEvents.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"
#include "game/GameManager.h"
#include "game/GameProgressManager.h"
#include "game/SystemTypes.h"
#include "level/Chunks.h"
#include "level/ScenarioManager.h"
#include "puzzle/SimplePaletteManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace LevelsTest {

inline std::string AssetsDir() {
    return std::string(VANTAGE_SOURCE_DIR) + "/assets";
}

// The thirty level scenes and the template chunk.
inline std::vector<std::string> ChunkSceneNames() {
    std::vector<std::string> names(Chunks::SimpleLevels.begin(), Chunks::SimpleLevels.end());
    names.push_back("Template");
    return names;
}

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

class LevelsFixture : public ::testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60;

    void SetUp() override {
        Vantage::RegisterSystemTypes();
        m_store = Engine::PrefsStore::InMemory();
        Engine::Prefs::Install(m_store.get());
        Engine::Application::Reset();
        ResetStatics();
    }
    void TearDown() override {
        m_world.reset();
        ResetStatics();
        Engine::Prefs::Install(nullptr);
        Engine::Application::Reset();
    }
    static void ResetStatics() {
        GameplayEvents::ResetAllForTests();
        GameManager::ResetForTests();
        GVGameplay::ScenarioManager::ResetForTests();
        GVGameplay::GameProgressManager::ResetForTests();
        GVGameplay::SimplePaletteManager::ResetForTests();
    }

    // A world over the shipped assets with what chunk scenes expect around them (an idle game flow
    // controller with a canvas, a palette).
    Engine::World& MakeWorld(const std::string& assets = AssetsDir()) {
        m_world = std::make_unique<Engine::World>(Engine::WorldOptions{assets});
        LevelCheck::PrepareWorld(*m_world);
        return *m_world;
    }
    // Takes the idle game flow controller out of the walk: the tests play the stages without a
    // character of the game's own (a snap would otherwise ask the controller to walk one).
    static void DetachGameFlow() {
        GameManager* game = GameManager::Instance();
        GameplayEvents::CameraAligned.Unsubscribe(game, &GameManager::GameplayEvents_CameraAligned);
        GameplayEvents::RoutingFinished.Unsubscribe(game, &GameManager::GameplayEvents_RoutingFinished);
    }
    Engine::World& World() { return *m_world; }
    void Steps(int frames, double dt = FRAME) {
        for (int i = 0; i < frames; ++i)
            m_world->Step(dt);
    }

private:
    std::unique_ptr<Engine::PrefsStore> m_store;
    std::unique_ptr<Engine::World> m_world;
};

} // namespace LevelsTest
