// A world over the level fixtures (tests/fixtures/level) with the thirty simple levels as plain chunks,
// for the level catalogue, generator and chunk tests.
#pragma once

#include "base/GameplayEvents.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/platform/Log.h"
#include "game/GameManager.h"
#include "game/GameProgressManager.h"
#include "level/Chunk.h"
#include "level/Chunks.h"
#include "level/ScenarioManager.h"
#include "tests/support/Files.h"
#include "tests/support/WorldFixture.h"

#include <memory>
#include <string>

namespace TestSupport {

// A one-chunk scene whose chunk ends `endX` units further along x.
Engine::Json ChunkScene(const std::string& name, float endX);

class LevelFixture : public WorldFixture {
protected:
    void SetUp() override;

    // A generator on its own object, set to `loader`.
    GVGameplay::ScenarioManager& Generator(GVGameplay::Loader loader,
                                           std::shared_ptr<ScenarioDifficulty> difficulty = nullptr,
                                           bool assure = false);
};

} // namespace TestSupport
