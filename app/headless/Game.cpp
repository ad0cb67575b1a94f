/*
 * Ties the lifetime of the preferences store and the world together: the constructor sets up the
 * data folder, then the store, then the world, and quitting goes through world and store before
 * teardown. RunHeadless drives that sequence with fixed steps.
 */
#include "app/headless/Game.h"

#include "engine/platform/Application.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Log.h"
#include "game/SystemTypes.h"

#ifndef VANTAGE_ASSETS_DIR
#define VANTAGE_ASSETS_DIR "assets"
#endif

namespace Vantage {

std::filesystem::path Game::DefaultAssetsDir() {
    // A path fixed at build time; the fallback is relative to the working directory.
    return VANTAGE_ASSETS_DIR;
}

Game::Game(const Options& options) {
    RegisterSystemTypes();
    m_dataDir = Engine::ResolveDataDir(options.dataDir);
    Engine::Application::SetPersistentDataPath(m_dataDir);
    Engine::Application::SetPlaying(true);
    m_store = Engine::PrefsStore::Open(m_dataDir / "prefs.sqlite3");
    Engine::Prefs::Install(m_store.get());
    Engine::WorldOptions wo;
    wo.assetsRoot =
        (options.assetsDir.empty() ? DefaultAssetsDir() : std::filesystem::path(options.assetsDir)).string();
    m_world = std::make_unique<Engine::World>(wo);
    if (!m_world->LoadScene(BOOT_SCENE, Engine::LoadSceneMode::Single))
        throw std::runtime_error(std::string("the boot scene '") + BOOT_SCENE + "' cannot be loaded");
}

Game::~Game() {
    Quit();
    // The world goes while the store is still installed, so its teardown can still reach the
    // preferences.
    m_world.reset();
    Engine::Prefs::Install(nullptr);
}

void Game::Quit() {
    if (m_quit)
        return;
    m_quit = true;
    // The world quits before the save, so preferences changed by quit hooks are included.
    m_world->Quit();
    m_store->Save();
}

int RunHeadless(const Options& options) {
    Game game(options);
    const double dt = 1.0 / options.fps;
    const long long frames = options.frames.value_or(600);
    for (long long f = 0; f < frames; ++f)
        game.Step(dt);
    game.Quit();
    return 0;
}

} // namespace Vantage
