// A world for the puzzle tests (rotation, routes, cubes, palettes), over the data files the test names
// (none by default), stepped by frame duration.
#pragma once

#include "base/GameplayEvents.h"
#include "game/GameManager.h"
#include "puzzle/SimplePaletteManager.h"
#include "tests/support/Events.h"
#include "tests/support/Files.h"
#include "tests/support/WorldFixture.h"

#include <string>

namespace TestSupport {

class PuzzleFixture : public WorldFixture {
protected:
    void SetUp() override;
    // Folder of the test's data files; empty for tests that build everything in code.
    virtual std::string AssetsRoot() const { return {}; }

    // One frame of `dt` seconds (the puzzle tests step by duration, not by frame count).
    void Step(double dt = FRAME) { m_world->Step(dt); }

    // A registered game flow controller that never starts (so no level flow runs): for the parts that
    // look it up (route registration, the loaded level number).
    GameManager* IdleGameManager();
};

} // namespace TestSupport
