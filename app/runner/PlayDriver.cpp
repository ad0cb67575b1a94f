/*
 * Counts frames and decides whether another should run: the frame count is kept here, completed
 * levels and output failure come from the event stream, and a stalled bot leaves an exit code that
 * ends the run.
 */
#include "app/runner/PlayDriver.h"

#include "app/runner/Game.h"
#include "engine/platform/Log.h"
#include "engine/platform/QuitSignals.h"

#include <iostream>

namespace Vantage {

PlayDriver::PlayDriver(Engine::World& world, const Options& options)
    : m_options(options), m_world(world), m_tour(options.openScreen),
      m_events(world, options.events ? &std::cout : nullptr), m_frameLimit(options.frames) {
    if (options.autoplay)
        m_bot.emplace(world, BotSettings{options.seed});
}

bool PlayDriver::WantsFrame() const {
    if (m_exitCode != 0 || Engine::QuitSignals::Received() != 0 || m_events.OutputFailed())
        return false;
    // With a limit of 3 this passes at counts 0, 1 and 2 and refuses at 3; a limit of 0 refuses at
    // once.
    if (m_frameLimit && m_frames >= *m_frameLimit)
        return false;
    return !(m_options.levels && m_events.LevelsCompleted() >= *m_options.levels);
}

void PlayDriver::BeforeFrame(double dt) {
    if (m_bot)
        m_bot->BeforeFrame(dt);
}

void PlayDriver::AfterFrame() {
    ++m_frames;
    m_tour.AfterFrame(m_world);
    if (!m_bot)
        return;
    m_bot->AfterFrame();
    if (m_bot->Stalled()) {
        SayError("vantage: autoplay: " + m_bot->StallReason());
        m_exitCode = EXIT_STALLED;
    }
}

int PlayDriver::ExitCode() const {
    // A signal outranks a stall: signal 15 gives 128 + 15 = 143 even when m_exitCode is already
    // set.
    if (const int signal = Engine::QuitSignals::Received()) {
        Engine::Log::Message(std::string("vantage: quitting on ") + Engine::QuitSignals::Name(signal));
        return EXIT_SIGNAL_BASE + signal;
    }
    // A stall keeps its own code even if the output has failed too.
    if (m_exitCode == 0 && m_events.OutputFailed()) {
        Engine::Log::Message("vantage: the event output cannot be written (closed); quitting");
        return EXIT_OUTPUT_CLOSED;
    }
    return m_exitCode;
}

} // namespace Vantage
