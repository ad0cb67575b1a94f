/*
 * Decides when a run ends and lets the optional bot act around each step. The caller loops on
 * WantsFrame, then calls BeforeFrame, steps the world and calls AfterFrame, which counts the
 * frame.
 */
#include "app/headless/PlayDriver.h"

#include "app/headless/Game.h"
#include "engine/platform/Log.h"

#include <iostream>

namespace Vantage {

PlayDriver::PlayDriver(Engine::World& world, const Options& options)
    : m_options(options), m_events(world, options.events ? &std::cout : nullptr),
      m_frameLimit(options.frames) {
    if (options.autoplay)
        m_bot.emplace(world, BotSettings{options.seed});
}

bool PlayDriver::WantsFrame() const {
    if (m_exitCode != 0)
        return false;
    // A limit of 600 allows frames 0 to 599, and a limit of 0 allows none.
    if (m_frameLimit && m_frames >= *m_frameLimit)
        return false;
    // Without a level goal or a frame limit, only a non-zero exit code ends the run.
    return !(m_options.levels && m_events.LevelsCompleted() >= *m_options.levels);
}

void PlayDriver::BeforeFrame(double dt) {
    if (m_bot)
        m_bot->BeforeFrame(dt);
}

void PlayDriver::AfterFrame() {
    ++m_frames;
    if (!m_bot)
        return;
    m_bot->AfterFrame();
    if (m_bot->Stalled()) {
        Engine::Log::Error("autoplay: " + m_bot->StallReason());
        if (m_options.quiet) // the log above does not reach the console then
            std::cerr << "vantage: autoplay: " << m_bot->StallReason() << "\n";
        // Makes the next WantsFrame answer false.
        m_exitCode = EXIT_STALLED;
    }
}

} // namespace Vantage
