#include "app/runner/FrameLoop.h"

#include "core/savedata/PrefsDump.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/QuitSignals.h"
#include "engine/platform/Random.h"
#include "ui/PauseScreen.h"

#include <algorithm>
#include <cstdint>
#include <iostream>

namespace Vantage {

namespace {

// The longest real-time step: a long stall is not a jump in game time.
constexpr double MAX_REAL_STEP = 1.0 / 3.0;

// Before the game is built: the shared generator starts from the seed instead of the clock, and the
// quit signals (and a closed output) are handled from here on in every back end.
const Options& Prepared(const Options& options) {
    Engine::Random::InitState(static_cast<int>(static_cast<std::uint32_t>(options.seed)));
    Engine::QuitSignals::Install();
    return options;
}

} // namespace

FrameLoop::FrameLoop(Platform& platform, const Options& options)
    : m_platform(platform), m_options(Prepared(options)), m_game(m_options) {
    Complete();
}

FrameLoop::FrameLoop(Platform& platform, const Options& options, Game::Staged staged)
    : m_platform(platform), m_options(Prepared(options)), m_game(m_options, staged), m_stepsInParts(true) {}

void FrameLoop::Complete() {
    m_driver.emplace(m_game.World(), m_options);
    m_pointer.emplace(m_game.World().Service<Engine::InputState>());
    Engine::Prefs::Store().SetOnSaved([this] { m_platform.StorageSaved(); });
    m_platform.Attach(World());
    m_last = m_platform.Now();
}

FrameLoop::~FrameLoop() {
    if (!Ready())
        return;
    m_platform.Detach(World());
    Engine::Prefs::Store().SetOnSaved(nullptr);
}

Engine::InputState& FrameLoop::Input() {
    return World().Service<Engine::InputState>();
}

void FrameLoop::CompleteFrame() {
    while (m_inParts && Frame()) {
    }
}

void FrameLoop::SetPaused(bool paused) {
    CompleteFrame();
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (!Ready())
        return; // the game, once built, starts paused or not
    World().SendApplicationPause(paused);
    if (paused) {
        // Keys held when the window went away come up elsewhere.
        Input().ReleaseKeys();
        // A level in play waits behind the pause screen when the player comes back (the bot plays on
        // by itself, so its runs are not stopped).
        if (!m_options.autoplay)
            PauseScreen::Open();
    }
    if (paused && m_platform.SavesOnPause())
        Engine::Prefs::Save();
    m_last = m_platform.Now(); // the time away is not game time
}

bool FrameLoop::Frame() {
    if (m_ended)
        return false;
    if (!Ready()) {
        if (m_game.Prepare())
            Complete();
        return true;
    }
    if (m_inParts) {
        bool done = false;
        try {
            done = m_game.StepPart();
        } catch (...) {
            m_inParts = false;
            throw;
        }
        if (!done)
            return true;
        m_inParts = false;
        m_driver->AfterFrame();
        return Presented(m_partsBegan);
    }
    m_platform.PollEvents(*this);
    if (m_quitRequested) {
        m_ended = true;
        return false;
    }
    const double now = m_platform.Now();
    if (m_paused) {
        m_driver->AfterPausedFrame();
    } else if (m_stepsInParts && World().HasPendingSceneOperations() && m_driver->WantsFrame()) {
        const double dt = StepLength(m_platform.FramePacing(), now);
        m_driver->BeforeFrame(dt);
        m_game.BeginStep(dt);
        m_inParts = true;
        m_partsBegan = now;
        return true;
    } else {
        Steps(now);
    }
    return Presented(now);
}

bool FrameLoop::Presented(double now) {
    m_last = now;
    m_ended = !m_driver->WantsFrame();
    {
        // Turning bodies are drawn where they are at the frame's own time, not where the last fixed
        // physics step left them (every front end; the simulation never sees it).
        const Engine::DrawPoses atFrameTime(World());
        m_platform.Present(World(), FrameInfo{now, m_paused, m_ended, m_driver->Frames()});
    }
    return !m_ended;
}

double FrameLoop::StepLength(const Pacing& pacing, double now) const {
    return pacing.fixedStep ? 1.0 / m_options.fps : std::min(now - m_last, MAX_REAL_STEP);
}

void FrameLoop::Steps(double startedAt) {
    const Pacing pacing = m_platform.FramePacing();
    const double dt = StepLength(pacing, startedAt);
    do {
        if (!m_driver->WantsFrame())
            return;
        m_driver->BeforeFrame(dt);
        m_game.Step(dt);
        m_driver->AfterFrame();
    } while (pacing.batchMilliseconds > 0 &&
             (m_platform.Now() - startedAt) * 1000 < pacing.batchMilliseconds);
}

int FrameLoop::Finish() {
    if (m_exitCode)
        return *m_exitCode;
    CompleteFrame();
    m_ended = true;
    // A run that ends before its game is built has played nothing and lost nothing.
    const int code = m_game.Finish(Ready() ? m_driver->ExitCode() : 0);
    m_exitCode = code;
    if (m_options.dumpPrefs)
        std::cout << GVCore::SaveData::DumpPreferenceStore(Engine::Prefs::Store()) << "\n";
    m_platform.Finished(code);
    return code;
}

int FrameLoop::Run() {
    while (Frame()) {
    }
    return Finish();
}

} // namespace Vantage
