#include "engine/platform/QuitSignals.h"

#include <atomic>
#include <csignal>

namespace Engine {

namespace {

// Atomics rather than sig_atomic_t: a signal may be handled on another thread (a sound device's).
static_assert(std::atomic<int>::is_always_lock_free, "signal handlers need lock-free atomics");
std::atomic<int> s_received{0}; // the first quit signal
std::atomic<int> s_saving{0};   // open save scopes
std::atomic<int> s_deferred{0}; // a further quit signal that came during a save
bool s_handlersInstalled = false;

constexpr int SIGNALS[] = {
    SIGTERM,
    SIGINT,
#ifdef SIGHUP
    SIGHUP,
#endif
};

// Ends the process as the signal's default action would (std::signal and std::raise may be called
// from a handler).
void EndBy(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

extern "C" void OnQuitSignal(int signal) {
    int none = 0;
    if (s_received.compare_exchange_strong(none, signal))
        return;
    if (s_saving.load() > 0) {
        s_deferred.store(signal);
        return;
    }
    EndBy(signal);
}

} // namespace

void QuitSignals::Install() {
    if (s_handlersInstalled)
        return;
    s_handlersInstalled = true;
    for (const int signal : SIGNALS)
        std::signal(signal, OnQuitSignal);
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

int QuitSignals::Received() {
    return s_received.load();
}

const char* QuitSignals::Name(int signal) {
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
#ifdef SIGHUP
    case SIGHUP:
        return "SIGHUP";
#endif
#ifdef SIGPIPE
    case SIGPIPE:
        return "SIGPIPE";
#endif
    default:
        return "a signal";
    }
}

void QuitSignals::ResetForTests() {
    for (const int signal : SIGNALS)
        std::signal(signal, SIG_DFL);
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_DFL);
#endif
    s_handlersInstalled = false;
    s_received = 0;
    s_deferred = 0;
}

QuitSignals::SaveScope::SaveScope() {
    s_saving.fetch_add(1);
}

QuitSignals::SaveScope::~SaveScope() {
    if (s_saving.fetch_sub(1) != 1)
        return;
    if (const int signal = s_deferred.exchange(0))
        EndBy(signal);
}

} // namespace Engine
