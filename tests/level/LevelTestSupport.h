// A world over the level fixtures with a fresh generator, for the level tests.
#pragma once

#include "base/GameplayEvents.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"
#include "game/GameManager.h"
#include "game/GameProgressManager.h"
#include "game/SystemTypes.h"
#include "level/Chunk.h"
#include "level/Chunks.h"
#include "level/ScenarioManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace LevelTest {

inline std::string FixtureRoot() {
    return std::string(VANTAGE_SOURCE_DIR) + "/tests/fixtures/level";
}

// A one-chunk scene whose chunk ends `endX` units further along x.
inline Engine::Json ChunkScene(const std::string& name, float endX) {
    return Engine::Json::parse(
        R"({"objects": [{"id": 1, "name": ")" + name +
        R"(", "active": true, "parent": 0, "components": [{"type": "GVGameplay.Chunk", "fields": {"m_endPoint": [)" +
        std::to_string(endX) + R"(, 0, 0]}}]}]})");
}

class LevelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Vantage::RegisterSystemTypes();
        m_store = Engine::PrefsStore::InMemory();
        Engine::Prefs::Install(m_store.get());
        GameplayEvents::ResetAllForTests();
        ResetSingletons();
        m_world.emplace(Engine::WorldOptions{FixtureRoot()});
        // The thirty simple levels, each a plain chunk one unit long (in place of the game-flow fixtures
        // of the same names).
        for (const std::string& name : Chunks::SimpleLevels)
            m_world->Assets().AddSceneDocument(name, ChunkScene(name, 1));
    }
    void TearDown() override {
        m_world.reset();
        ResetSingletons();
        GameplayEvents::ResetAllForTests();
        Engine::Prefs::Install(nullptr);
    }
    static void ResetSingletons() {
        GVGameplay::ScenarioManager::ResetForTests();
        GVGameplay::GameProgressManager::ResetForTests();
        GameManager::ResetForTests();
    }

    // A generator on its own object, set to `loader`.
    GVGameplay::ScenarioManager& Generator(GVGameplay::Loader loader,
                                           std::shared_ptr<ScenarioDifficulty> difficulty = nullptr,
                                           bool assure = false) {
        auto* generator = m_world->CreateObject("Generator")->AddComponent<GVGameplay::ScenarioManager>();
        generator->Configure(loader, std::move(difficulty), assure);
        return *generator;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            m_world->Step(1.0 / 60);
    }
    Engine::World& World() { return *m_world; }

    std::unique_ptr<Engine::PrefsStore> m_store;
    std::optional<Engine::World> m_world;
};

} // namespace LevelTest
