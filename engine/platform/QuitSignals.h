// The signals that ask a running game to stop (SIGTERM, SIGINT and, where it exists, SIGHUP): once
// installed, the first such signal only records its number, and the runner ends its run as it would
// at its frame limit (quit hooks, the store saved). A further one ends the process at once, in case the
// quit itself hangs, but never while the store is being saved: then it waits until the save is over.
// A write to a closed pipe (SIGPIPE) does not end the process; the write fails and its writer decides.
#pragma once

namespace Engine {

class QuitSignals {
public:
    // Installs the handlers; installing again changes nothing.
    static void Install();
    // The number of the first signal received since Install, or 0.
    static int Received();
    // "SIGTERM", "SIGINT", "SIGHUP", "SIGPIPE", or "a signal" for any other.
    static const char* Name(int signal);
    // Back to the default handlers with nothing received (tests).
    static void ResetForTests();

    // Held around a save: a further quit signal that arrives meanwhile ends the process only once the
    // last such scope has closed. Scopes nest.
    class SaveScope {
    public:
        SaveScope();
        ~SaveScope();
        SaveScope(const SaveScope&) = delete;
        SaveScope& operator=(const SaveScope&) = delete;
    };
};

} // namespace Engine
