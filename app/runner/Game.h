// Runs the game: locks the data folder for this run, opens the store in it and makes sure that saves
// can work there, builds the world on the assets folder, loads the boot scene and steps frames until
// told to stop. The frame loop (app/runner/FrameLoop.h) builds one for every front end.
#pragma once

#include "app/runner/Options.h"
#include "engine/assets/AssetPreload.h"
#include "engine/platform/DataDirLock.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Vantage {

class Game {
public:
    // Builds the game at once: every part of Prepare in turn.
    explicit Game(const Options& options);
    // A game built part by part over calls of Prepare, for a front end that must not stop for long (the
    // page answers its reader between the parts). Nothing is built yet.
    struct Staged {};
    Game(const Options& options, Staged);
    ~Game();

    // Builds the next part: the engine's and the game's types registered, a library a part; the data
    // folder locked; the store read; the store's check that saves can
    // work there (a folder where they cannot is refused before anything is played); the world on the
    // assets; the boot scene loading; for a game built part by part, the data assets and templates
    // the boot scene names, loaded ahead a few milliseconds' worth a part (what fails there is left to
    // the scene's build, which reports it). True once all are done. Throws what the one-call
    // constructor throws, from the part that fails.
    bool Prepare();
    bool Ready() const { return m_stage == Stage::Ready; }

    // Once Ready.
    Engine::World& World() { return *m_world; }
    // One frame of the given duration. The boot scene is built in the first frame; when it cannot be
    // (a data error, logged naming file, object and field), the first Step throws std::runtime_error
    // rather than run on with an empty world.
    void Step(double seconds);
    // The same frame in parts (Engine::World::StepPart): BeginStep, then StepPart until it answers true.
    void BeginStep(double seconds);
    bool StepPart();
    // Quit hooks run, the store is saved, the world is torn down. Throws nothing for a failed save:
    // SaveFailure tells.
    void Quit();
    // After Quit: why this run's progress is not on disk (the last save failed), or nullopt.
    const std::optional<std::string>& SaveFailure() const { return m_saveFailure; }
    // Quits; answers exitCode when the progress is saved, else says so on stderr and answers
    // EXIT_NOT_SAVED.
    int Finish(int exitCode);
    const std::filesystem::path& DataDir() const { return m_dataDir; }

    // The game's data files without --assets: <prefix>/share/vantage beside the executable's bin/ when
    // the game is installed, else the repository's assets/ it was built from.
    static std::filesystem::path DefaultAssetsDir();
    static constexpr const char* BOOT_SCENE = "Boot";

private:
    enum class Stage { Types, Folder, Store, Open, Check, World, Boot, Preload, Ready };

    Options m_options;
    Stage m_stage = Stage::Types;
    bool m_staged = true;
    std::optional<Engine::AssetPreload> m_preload;
    size_t m_typePart = 0; // the next of SystemTypeParts
    std::filesystem::path m_dataDir;
    std::optional<Engine::DataDirLock> m_lock;
    std::unique_ptr<Engine::PrefsStore> m_store;
    std::unique_ptr<Engine::World> m_world;
    bool m_quit = false;
    bool m_booted = false;
    std::optional<std::string> m_saveFailure;
};

// Exit codes of the runners besides 0 (done), 1 (the game cannot start) and the usage code 2 of main.
constexpr int EXIT_STALLED = 3;   // the autoplay bot made no progress
constexpr int EXIT_NOT_SAVED = 4; // the last save failed: this run's progress is lost
// A run ended by a quit signal (after a clean quit) exits with 128 + the signal's number.
constexpr int EXIT_SIGNAL_BASE = 128;
// A run whose event output was closed (or could not be written) ends as a quit signal would, with the
// status a shell gives a writer whose pipe was closed.
constexpr int EXIT_OUTPUT_CLOSED = EXIT_SIGNAL_BASE + 13;

// Says the line on stderr whether or not the engine log reaches the console (--quiet), and logs it.
void SayError(const std::string& line);

// --dump-prefs alone: prints the store of the data folder without running the game.
int DumpPrefs(const Options& options);

} // namespace Vantage
