#include "engine/platform/QuitSignals.h"

#include <csignal>

namespace Engine {

namespace {

volatile std::sig_atomic_t s_received = 0;

constexpr int SIGNALS[] = {
    SIGTERM,
    SIGINT,
#ifdef SIGHUP
    SIGHUP,
#endif
};

extern "C" void OnQuitSignal(int signal) {
    if (s_received == 0)
        s_received = signal;
    std::signal(signal, SIG_DFL);
}

} // namespace

void QuitSignals::Install() {
    for (const int signal : SIGNALS)
        std::signal(signal, OnQuitSignal);
}

int QuitSignals::Received() {
    return s_received;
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
    default:
        return "a signal";
    }
}

void QuitSignals::ResetForTests() {
    for (const int signal : SIGNALS)
        std::signal(signal, SIG_DFL);
    s_received = 0;
}

} // namespace Engine
