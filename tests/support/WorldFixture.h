// The base of the tests that run a world: the game's types registered, an in-memory preference store
// installed, every process-wide state back as a new process starts (before and after each test), and a
// world stepped at a fixed frame duration.
#pragma once

#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace TestSupport {

constexpr double FRAME = 1.0 / 60;

class WorldFixture : public ::testing::Test {
protected:
    static constexpr double FRAME = TestSupport::FRAME;

    void SetUp() override;
    void TearDown() override;

    // A new world over the data files of `assetsRoot` (empty: nothing but what the test builds in code),
    // in place of the one before.
    Engine::World& CreateWorld(const std::string& assetsRoot);
    Engine::World& World() { return *m_world; }

    void Step(int frames = 1, double dt = FRAME) { Steps(frames, dt); }
    void Steps(int frames, double dt = FRAME);
    // Steps until the condition holds (checked after each frame); fails the test after `limit` frames.
    // Returns the frames it took, or -1.
    template <class F> int StepUntil(F condition, int limit = 600) {
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (condition())
                return i;
        }
        ADD_FAILURE() << "condition not reached in " << limit << " frames";
        return -1;
    }

    std::unique_ptr<Engine::PrefsStore> m_store;
    std::unique_ptr<Engine::World> m_world;
};

} // namespace TestSupport
