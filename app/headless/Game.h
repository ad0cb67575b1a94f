// Runs the game: opens the store in the data folder, builds the world on the assets folder, loads the
// boot scene and steps frames until told to stop. The desktop player and the headless runner share it.
#pragma once

#include "app/headless/Options.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"

#include <filesystem>
#include <memory>

namespace Vantage {

class Game {
public:
    explicit Game(const Options& options);
    ~Game();

    Engine::World& World() { return *m_world; }
    // One frame of the given duration.
    void Step(double seconds) { m_world->Step(seconds); }
    // Quit hooks run, the store is saved, the world is torn down.
    void Quit();
    const std::filesystem::path& DataDir() const { return m_dataDir; }

    // The bundled assets folder.
    static std::filesystem::path DefaultAssetsDir();
    static constexpr const char* BOOT_SCENE = "Boot";

private:
    std::filesystem::path m_dataDir;
    std::unique_ptr<Engine::PrefsStore> m_store;
    std::unique_ptr<Engine::World> m_world;
    bool m_quit = false;
};

// The headless runner: exit code of the process.
int RunHeadless(const Options& options);

} // namespace Vantage
