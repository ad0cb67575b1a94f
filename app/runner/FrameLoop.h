// The frame loop of every front end, written once: the seed applied, the game built on the data folder,
// then per frame the platform's events, the bot and the limits around the steps (PlayDriver), drawing,
// the end of the run; at the end a clean quit (quit hooks run, the store saved). What differs between
// the window, the page and the headless runner is the Platform (app/runner/Platform.h) they fill in.
//
// Run() steps until the run ends; a front end whose frames are driven from outside (the browser's
// animation frames) calls Frame() per frame and Finish() once Frame() answers false.
#pragma once

#include "app/runner/Game.h"
#include "app/runner/Options.h"
#include "app/runner/Platform.h"
#include "app/runner/PlayDriver.h"
#include "app/runner/PointerInput.h"

#include <optional>

namespace Engine {
class InputState;
}

namespace Vantage {

class FrameLoop {
public:
    // Seeds the shared generator with --seed (every front end: a seed and fixed steps repeat a run),
    // builds the game and attaches the platform. Throws what Game throws.
    FrameLoop(Platform& platform, const Options& options);
    // The game built part by part (Game::Staged): each Frame until it is built builds one part of it
    // and steps nothing, presents nothing and reads no events; then the run goes on as it would have,
    // but for the steps that build scenes (the boot scene, a level's), which run a part a Frame
    // (Game::StepPart) and are presented after their last part.
    FrameLoop(Platform& platform, const Options& options, Game::Staged);
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // The game is built and the platform attached: World, Input and Pointer may be used.
    bool Ready() const { return m_driver.has_value(); }

    // One frame; false once the run has ended (a limit, a quit signal, the bot's stall guard, the window
    // closed). The boot scene's failure throws from the first frame (see Game::Step).
    bool Frame();
    // Quits cleanly, prints the store with --dump-prefs and tells the platform; the process's exit code.
    // Runs once; later calls answer the same code.
    int Finish();
    // Frames until the run ends, then Finish.
    int Run();

    // For the platform's events.
    Engine::World& World() { return m_game.World(); }
    Engine::InputState& Input();
    PointerInput& Pointer() { return *m_pointer; }
    // The window closed: the run ends before the next step.
    void RequestQuit() { m_quitRequested = true; }
    // A step run in parts is finished now (before anything from outside reaches the game); the Frame
    // that finishes it presents it.
    void CompleteFrame();
    // The time since the last step is not game time (a front end that spent it showing nothing yet).
    void RestartClock() { m_last = m_platform.Now(); }
    // Focus lost or regained (the page hidden or shown): the game is told, and does not step meanwhile.
    void SetPaused(bool paused);
    bool Paused() const { return m_paused; }
    const Options& RunOptions() const { return m_options; }

private:
    // Once the game is built: the driver, the pointer, the platform attached.
    void Complete();
    void Steps(double startedAt);
    double StepLength(const Pacing& pacing, double now) const;
    // The end of every frame: the run's end decided, the frame presented.
    bool Presented(double now);

    Platform& m_platform;
    Options m_options;
    Game m_game;
    std::optional<PlayDriver> m_driver;
    std::optional<PointerInput> m_pointer;
    double m_last = 0;
    bool m_stepsInParts = false; // the steps that load scenes run in parts
    bool m_inParts = false;      // a step is running in parts, begun at m_partsBegan
    double m_partsBegan = 0;
    bool m_paused = false, m_quitRequested = false, m_ended = false;
    std::optional<int> m_exitCode;
};

} // namespace Vantage
