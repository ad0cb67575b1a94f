#include "engine/platform/DataDirLock.h"

#include "tests/support/Files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

using Engine::DataDirInUse;
using Engine::DataDirLock;
using TestSupport::TempDir;

TEST(DataDirLockTest, OneHolderPerFolderInThisProcess) {
    TempDir dir;
    TempDir other;
    std::optional<DataDirLock> lock;
    lock.emplace(dir.Path());
    EXPECT_THROW(DataDirLock(dir.Path()), DataDirInUse);
    EXPECT_THROW(DataDirLock(dir.Path() / "." / ""), DataDirInUse);
    EXPECT_NO_THROW(DataDirLock(other.Path()));
    lock.reset();
    EXPECT_NO_THROW(DataDirLock(dir.Path()));
}

// Another process holds the folder while it lives; killed, it leaves nothing locked.
TEST(DataDirLockTest, AnotherProcessHoldsTheFolderUntilItDies) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        DataDirLock lock(dir.Path());
        const char ok = 1;
        (void)!write(ready[1], &ok, 1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    try {
        DataDirLock second(dir.Path());
        ADD_FAILURE() << "locked twice";
    } catch (const DataDirInUse& e) {
        EXPECT_NE(std::string(e.what()).find("(process " + std::to_string(child) + ")"), std::string::npos)
            << e.what();
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_NO_THROW(DataDirLock(dir.Path()));
}
