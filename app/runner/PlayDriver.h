// What the frame loop does around each step besides stepping the world: the
// gameplay event stream (--events), the autoplay bot (--autoplay) and the limits (--frames, --levels).
#pragma once

#include "app/bot/AutoplayBot.h"
#include "app/runner/EventStream.h"
#include "app/runner/Options.h"
#include "app/runner/ScreenTour.h"

#include <optional>

namespace Vantage {

class PlayDriver {
public:
    PlayDriver(Engine::World& world, const Options& options);

    // False once a limit is reached: no further frame should run.
    bool WantsFrame() const;
    // Around one frame of `dt` seconds.
    void BeforeFrame(double dt);
    void AfterFrame();
    // A frame drawn while the game is paused (the window is away): the world is not stepped and the bot
    // does not act, but the frame counts toward --frames, so a limited run ends whatever the focus.
    void AfterPausedFrame() { ++m_frames; }
    // The process's exit code so far: 0, EXIT_STALLED once the bot has given up, or 128 + the number of
    // a quit signal received (which also ends the run), or EXIT_OUTPUT_CLOSED once the event output
    // could not be written.
    int ExitCode() const;
    // Frames run (or drawn while paused) so far.
    long long Frames() const { return m_frames; }

private:
    const Options& m_options;
    Engine::World& m_world;
    ScreenTour m_tour;
    EventStream m_events;
    std::optional<AutoplayBot> m_bot;
    std::optional<long long> m_frameLimit;
    long long m_frames = 0;
    int m_exitCode = 0;
};

} // namespace Vantage
