#include "app/runner/Game.h"

#include "core/debugging/Debugger.h"
#include "core/savedata/PrefsDump.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Log.h"
#include "game/GameProgressManager.h"
#include "game/SystemTypes.h"
#include "ui/Localization.h"

#include <chrono>
#include <iostream>
#include <optional>
#include <stdexcept>

#ifndef VANTAGE_ASSETS_DIR
#define VANTAGE_ASSETS_DIR "assets"
#endif

namespace Vantage {

namespace {

constexpr std::chrono::milliseconds PRELOAD_SLICE{4};

// The folder of the running executable, or empty where the system does not say (no /proc).
std::filesystem::path ExecutableDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

} // namespace

std::filesystem::path Game::DefaultAssetsDir() {
    // An installed game keeps its data files in <prefix>/share/vantage beside <prefix>/bin; a game run
    // from its build folder uses the repository's assets/.
    const std::filesystem::path exeDir = ExecutableDir();
    if (!exeDir.empty()) {
        const std::filesystem::path installed = (exeDir / ".." / "share" / "vantage").lexically_normal();
        std::error_code ec;
        if (std::filesystem::is_regular_file(installed / "scenes" / (std::string(BOOT_SCENE) + ".scene.json"),
                                             ec))
            return installed;
    }
    return VANTAGE_ASSETS_DIR;
}

Game::Game(const Options& options) : Game(options, Staged{}) {
    m_staged = false;
    while (!Prepare()) {
    }
}

Game::Game(const Options& options, Staged) : m_options(options) {}

bool Game::Prepare() {
    switch (m_stage) {
    case Stage::Types: {
        const std::span<void (*const)()> parts = SystemTypeParts();
        if (m_typePart < parts.size())
            parts[m_typePart++]();
        if (m_typePart == parts.size())
            m_stage = Stage::Folder;
        return false;
    }
    case Stage::Folder:
        m_dataDir = Engine::ResolveDataDir(m_options.dataDir);
        // Before anything in the folder is read, moved or written.
        m_lock.emplace(m_dataDir);
        // What goes wrong from here (a database set aside, say) also reaches the debug log file.
        GVCore::Debugging::Debugger::HoldEngineErrors();
        Engine::Application::SetPersistentDataPath(m_dataDir);
        Engine::Application::SetPlaying(true);
        m_stage = Stage::Store;
        return false;
    case Stage::Store:
        m_store = Engine::PrefsStore::Open(m_dataDir / "prefs.sqlite3");
        // Once the lock file has been removed or replaced, another copy may be playing on the folder:
        // its progress is not written over.
        m_store->SetSaveGuard([this] { return m_lock->Lost(); });
        m_stage = Stage::Open;
        return false;
    case Stage::Open:
        // A folder where saves cannot work is refused before anything is played: the database opened
        // for writing here, one write transaction committed in the next part.
        m_store->OpenForWrite();
        m_stage = Stage::Check;
        return false;
    case Stage::Check:
        m_store->CheckWritable();
        Engine::Prefs::Install(m_store.get());
        if (m_options.startLevel)
            Engine::Prefs::SetInt(GVGameplay::GameProgressManager::LEVEL_KEY,
                                  static_cast<int>(*m_options.startLevel - 1));
        // The language is read from this store when first needed; the flag's is for this run only.
        UI::Localization::Reset();
        if (m_options.language)
            UI::Localization::UseLanguage(*m_options.language);
        m_stage = Stage::World;
        return false;
    case Stage::World: {
        Engine::WorldOptions wo;
        wo.assetsRoot =
            (m_options.assetsDir.empty() ? DefaultAssetsDir() : std::filesystem::path(m_options.assetsDir))
                .string();
        Engine::Log::Message("data files: " + wo.assetsRoot);
        m_world = std::make_unique<Engine::World>(wo);
        m_world->Service<Engine::InputState>().SetScreenSize(m_options.windowWidth, m_options.windowHeight);
        m_stage = Stage::Boot;
        return false;
    }
    case Stage::Boot:
        if (!m_world->LoadScene(BOOT_SCENE, Engine::LoadSceneMode::Single)) {
            GVCore::Debugging::Debugger::WriteHeldErrors(); // what went wrong, for the player to send
            throw std::runtime_error(std::string("the boot scene '") + BOOT_SCENE + "' cannot be loaded");
        }
        if (!m_staged) {
            m_stage = Stage::Ready;
            return true;
        }
        m_preload.emplace(m_world->Assets(), m_world->Assets().LoadScene(BOOT_SCENE)->Document());
        m_stage = Stage::Preload;
        return false;
    case Stage::Preload: {
        // A few milliseconds a part: the page answers its reader between them.
        const auto until = std::chrono::steady_clock::now() + PRELOAD_SLICE;
        while (m_preload->Step() && std::chrono::steady_clock::now() < until) {
        }
        if (!m_preload->Done())
            return false;
        m_preload.reset();
        m_stage = Stage::Ready;
        return true;
    }
    case Stage::Ready:
        return true;
    }
    return true;
}

void Game::Step(double seconds) {
    BeginStep(seconds);
    while (!StepPart()) {
    }
}

void Game::BeginStep(double seconds) {
    m_world->BeginStep(seconds);
}

bool Game::StepPart() {
    if (!m_world->StepPart())
        return false;
    if (m_booted)
        return true;
    m_booted = true;
    if (!m_world->FindScene(BOOT_SCENE)) {
        GVCore::Debugging::Debugger::WriteHeldErrors(); // what went wrong, for the player to send
        throw std::runtime_error(std::string("the boot scene '") + BOOT_SCENE +
                                 "' could not be built (the error above names the data file)");
    }
    return true;
}

Game::~Game() {
    Quit();
    m_world.reset();
    Engine::Prefs::Install(nullptr);
}

void Game::Quit() {
    if (m_quit)
        return;
    m_quit = true;
    // A game whose set-up failed part way was never run: nothing to quit or save.
    if (m_stage != Stage::Ready)
        return;
    m_world->Quit();
    if (!m_store->Save())
        m_saveFailure = m_store->LastSaveError();
}

int Game::Finish(int exitCode) {
    Quit();
    if (!m_saveFailure)
        return exitCode;
    SayError("vantage: this run's progress was NOT saved: the preference store '" + m_store->Path().string() +
             "' cannot be written (" + *m_saveFailure + ")");
    return EXIT_NOT_SAVED;
}

void SayError(const std::string& line) {
    if (!Engine::Log::ConsoleEnabled())
        std::cerr << line << "\n";
    Engine::Log::Error(line);
}

int DumpPrefs(const Options& options) {
    // Read only, without the folder's lock: a running game may be using the folder.
    // Nothing is created: a folder that is not there is an empty store.
    const std::filesystem::path dir = Engine::FindDataDir(options.dataDir);
    const std::unique_ptr<Engine::PrefsStore> store = Engine::PrefsStore::Open(dir / "prefs.sqlite3", true);
    std::cout << GVCore::SaveData::DumpPreferenceStore(*store) << "\n";
    return 0;
}

} // namespace Vantage
