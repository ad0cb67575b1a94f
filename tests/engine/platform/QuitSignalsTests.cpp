#include "engine/platform/Prefs.h"
#include "engine/platform/QuitSignals.h"

#include "tests/support/Files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using Engine::PrefsStore;
using Engine::QuitSignals;
using TestSupport::TempDir;

namespace {

// Runs `body` in a child process with the handlers installed; answers its wait status.
template <class F> int InChild(F body) {
    const pid_t child = fork();
    if (child == 0) {
        QuitSignals::Install();
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

bool KilledBy(int status, int signal) {
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

} // namespace

// The first quit signal is only recorded; a further one ends the process at once, except during a save,
// which it lets finish first (the value is on disk although both signals came before it was written).
TEST(QuitSignalsTest, AFurtherSignalEndsTheProcessButNeverASave) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(QuitSignals::Name(signal));
        EXPECT_TRUE(KilledBy(InChild([&] {
                                 raise(signal);
                                 if (QuitSignals::Received() != signal)
                                     _exit(10);
                                 raise(signal);
                                 _exit(11);
                             }),
                             signal));

        TempDir dir;
        const auto db = dir.Path() / "prefs.sqlite3";
        EXPECT_TRUE(KilledBy(InChild([&] {
                                 auto store = PrefsStore::Open(db);
                                 store->SetSaveGuard([signal] {
                                     raise(signal);
                                     raise(signal);
                                     return std::string();
                                 });
                                 store->SetInt("CurrentLevel", 370);
                                 store->Save();
                                 _exit(12); // the deferred signal ends the process as the save ends
                             }),
                             signal));
        EXPECT_EQ(PrefsStore::Open(db, true)->GetInt("CurrentLevel"), 370);
    }
}

// A write to a pipe whose reader is gone fails with EPIPE instead of ending the process.
TEST(QuitSignalsTest, AClosedPipeIsAFailedWrite) {
    const int status = InChild([] {
        int fds[2];
        if (pipe(fds) != 0)
            _exit(20);
        close(fds[0]);
        const ssize_t n = write(fds[1], "x", 1);
        _exit(n < 0 && errno == EPIPE ? 0 : 21);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
