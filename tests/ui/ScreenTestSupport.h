// A world over the screen fixtures with a root canvas, for the screen and animation-driver tests.
#pragma once

#include "base/GameplayEvents.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "game/GameManager.h"
#include "game/GameProgressManager.h"
#include "game/SystemTypes.h"
#include "level/ScenarioManager.h"
#include "ui/ScreenManager.h"
#include "ui/UIAnimator.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ScreenTest {

// Gives screen tests a small world with a root canvas, preferences held in memory and fresh
// singletons. SetUp installs the preferences and clears the shared state before it builds the
// world, and TearDown takes the world down first, while the things its objects may use are still
// there. In between, time moves only when a test calls Step, by one fixed frame at a time.
inline std::string FixtureRoot() {
    return std::string(VANTAGE_SOURCE_DIR) + "/tests/fixtures/ui";
}

constexpr double FRAME = 1.0 / 60;

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Vantage::RegisterSystemTypes();
        m_store = Engine::PrefsStore::InMemory();
        Engine::Prefs::Install(m_store.get());
        GameplayEvents::ResetAllForTests();
        ResetSingletons();
        m_world.emplace(Engine::WorldOptions{FixtureRoot()});
        Engine::GameObject* canvasObject = m_world->CreateObject("Canvas");
        m_canvas = canvasObject->AddComponent<Engine::Canvas>();
        m_scaler = canvasObject->AddComponent<Engine::CanvasScaler>();
    }
    void TearDown() override {
        m_world.reset();
        ResetSingletons();
        GameplayEvents::ResetAllForTests();
        Engine::Prefs::Install(nullptr);
    }
    // Run both before and after a test, since singletons outlive the world and would carry state
    // into the next test.
    static void ResetSingletons() {
        UI::ScreenManager::ResetForTests();
        GameManager::ResetForTests();
        GVGameplay::GameProgressManager::ResetForTests();
        GVGameplay::ScenarioManager::ResetForTests();
    }

    // Sets the canvas on every call, so a test that needs a manager without one must use Instance
    // directly.
    UI::ScreenManager& Screens() {
        UI::ScreenManager* manager = UI::ScreenManager::Instance();
        manager->SetRootCanvas(m_canvas);
        return *manager;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            m_world->Step(FRAME);
    }
    // Steps for `seconds` of game time, recording every state the animator is in after a frame.
    void StepRecording(double seconds, Engine::Animator& animator, std::vector<std::string>& seen) {
        // Time is a sum of rounded frame lengths and may end up a hair below the target. The small
        // margin prevents an extra frame then: 0.5 seconds take 30 frames, not 31.
        const double end = m_world->Time() + seconds - 1e-9;
        while (m_world->Time() < end) {
            Step();
            const std::string state = animator.CurrentStateName();
            // Only changes are kept: idle, idle, out, idle is recorded as idle, out, idle.
            if (seen.empty() || seen.back() != state)
                seen.push_back(state);
        }
    }
    Engine::World& World() { return *m_world; }

    // Prefs gets only a plain pointer to this store, so it must live until TearDown uninstalls it.
    std::unique_ptr<Engine::PrefsStore> m_store;
    std::optional<Engine::World> m_world;
    Engine::Canvas* m_canvas = nullptr;
    Engine::CanvasScaler* m_scaler = nullptr;
};

inline bool Saw(const std::vector<std::string>& seen, const std::string& state) {
    for (const std::string& s : seen)
        if (s == state)
            return true;
    return false;
}

} // namespace ScreenTest
