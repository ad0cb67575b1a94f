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

    // The game's data files without --assets: <prefix>/share/vantage beside the executable's bin/ when
    // the game is installed, else the repository's assets/ it was built from.
    static std::filesystem::path DefaultAssetsDir();
    static constexpr const char* BOOT_SCENE = "Boot";

private:
    std::filesystem::path m_dataDir;
    std::unique_ptr<Engine::PrefsStore> m_store;
    std::unique_ptr<Engine::World> m_world;
    bool m_quit = false;
};

// Exit codes of the headless runner besides 0 (done) and the usage code 2 of main.
constexpr int EXIT_STALLED = 3; // the autoplay bot made no progress

// The headless runner: steps the game at 1/fps per frame until --frames, --levels or the bot's stall
// guard stops it (without --autoplay and --frames: 600 frames), then quits cleanly (quit hooks, store
// saved). Prints the gameplay events with --events and the store with --dump-prefs. Returns the exit
// code of the process.
int RunHeadless(const Options& options);
// --dump-prefs alone: prints the store of the data folder without running the game.
int DumpPrefs(const Options& options);

} // namespace Vantage
