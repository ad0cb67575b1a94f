// The signals that ask a running game to stop (SIGTERM, SIGINT and, where it exists, SIGHUP): once
// installed, the first such signal only records its number, and the runner ends its run as it would
// at its frame limit (quit hooks, the store saved). A second one ends the process at once, in case the
// quit itself hangs.
#pragma once

namespace Engine {

class QuitSignals {
public:
    // Installs the handlers; installing again changes nothing.
    static void Install();
    // The number of the first signal received since Install, or 0.
    static int Received();
    // "SIGTERM", "SIGINT", "SIGHUP", or "a signal" for any other.
    static const char* Name(int signal);
    // Back to the default handlers with nothing received (tests).
    static void ResetForTests();
};

} // namespace Engine
