/*
 * Exercises an exclusive lock on a data folder, kept through a file named vantage.lock inside it.
 * Constructing a DataDirLock takes the folder and destroying it gives the folder back; a folder
 * already held raises DataDirInUse, while an unacceptable lock file raises another runtime_error.
 * Contention is tried both inside one process and against forked children. Each test uses
 * temporary folders of its own, so no lock carries over to the next.
 */
#include "engine/platform/DataDirLock.h"

#include "tests/support/Files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

using Engine::DataDirInUse;
using Engine::DataDirLock;
using TestSupport::TempDir;

TEST(DataDirLockTest, OneHolderPerFolderInThisProcess) {
    TempDir dir;
    TempDir other;
    // The optional lets the test end the lock at a chosen point, with reset, while the folder
    // itself stays.
    std::optional<DataDirLock> lock;
    lock.emplace(dir.Path());
    EXPECT_THROW(DataDirLock(dir.Path()), DataDirInUse);
    // The same folder spelled with a trailing "/./" must still be recognised as held.
    EXPECT_THROW(DataDirLock(dir.Path() / "." / ""), DataDirInUse);
    EXPECT_NO_THROW(DataDirLock(other.Path()));
    lock.reset();
    EXPECT_NO_THROW(DataDirLock(dir.Path()));
}

// Another process holds the folder while it lives; killed, it leaves nothing locked.
TEST(DataDirLockTest, AnotherProcessHoldsTheFolderUntilItDies) {
    TempDir dir;
    // The pipe makes the parent wait until the child has the lock; without it the parent could get
    // to the folder first.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        DataDirLock lock(dir.Path());
        const char ok = 1;
        (void)!write(ready[1], &ok, 1);
        // The child never leaves this loop, so its lock is not released by a destructor but by the
        // death of the process.
        for (;;)
            pause();
    }
    // With the parent's write end closed, a child that dies early makes the read return 0 and fail
    // the assertion instead of blocking forever.
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    try {
        DataDirLock second(dir.Path());
        ADD_FAILURE() << "locked twice";
    } catch (const DataDirInUse& e) {
        // The message has to name the holder by its process id, so the user can tell which process
        // to stop.
        EXPECT_NE(std::string(e.what()).find("(process " + std::to_string(child) + ")"), std::string::npos)
            << e.what();
    }
    kill(child, SIGKILL);
    // The signal is delivered asynchronously; waiting for the child ensures that its descriptors
    // are closed before the folder is locked again.
    waitpid(child, nullptr, 0);
    EXPECT_NO_THROW(DataDirLock(dir.Path()));
}

// A lock file that is not a plain file of ours is refused with a message naming it, and nothing it
// points to is made, written or cut short.
TEST(DataDirLockTest, ALockFileThatIsNotAPlainFileIsRefusedAndLeftAlone) {
    // Each case plants something at the lock file's path before the lock is tried, and gives a
    // fragment of the message expected for it. The planting lambdas capture nothing, which is what
    // lets them convert to a plain function pointer.
    struct Case {
        const char* what;
        const char* message;
        void (*plant)(const std::filesystem::path& dir);
    };
    const Case cases[] = {
        {"a link to another file", "is a symbolic link",
         [](const std::filesystem::path& dir) {
             std::filesystem::create_symlink(dir / "other", dir / "vantage.lock");
         }},
        {"a link to the database", "is a symbolic link",
         [](const std::filesystem::path& dir) {
             std::filesystem::create_symlink(dir / "prefs.sqlite3", dir / "vantage.lock");
         }},
        {"a dangling link", "is a symbolic link",
         [](const std::filesystem::path& dir) {
             std::filesystem::create_symlink(dir / "nowhere", dir / "vantage.lock");
         }},
        {"a hard link to the database", "a hard link",
         [](const std::filesystem::path& dir) {
             std::filesystem::create_hard_link(dir / "prefs.sqlite3", dir / "vantage.lock");
         }},
        {"a pipe", "is not a regular file",
         [](const std::filesystem::path& dir) { ::mkfifo((dir / "vantage.lock").c_str(), 0644); }},
        {"a folder", "Is a directory",
         [](const std::filesystem::path& dir) { std::filesystem::create_directory(dir / "vantage.lock"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string content = "the player's saved progress, not to be overwritten\n";
        TestSupport::WriteBytes(dir.Path() / "other", content);
        TestSupport::WriteBytes(dir.Path() / "prefs.sqlite3", content);
        // Planting comes after the files are written, because a hard link can only be made to a
        // file that exists.
        c.plant(dir.Path());
        try {
            DataDirLock lock(dir.Path());
            ADD_FAILURE() << "locked";
        } catch (const DataDirInUse& e) {
            // Being told that the folder is in use is the wrong answer here, so this handler
            // stands ahead of the one for the expected refusal.
            ADD_FAILURE() << e.what();
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("vantage.lock"), std::string::npos) << e.what();
        }
        EXPECT_EQ(TestSupport::ReadBytes(dir.Path() / "other"), content);
        EXPECT_EQ(TestSupport::ReadBytes(dir.Path() / "prefs.sqlite3"), content);
        // Creating a file through the dangling link would make its target, so the target must
        // still be absent.
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "nowhere"));
    }
}

// Closing another descriptor of the lock file (the log opened through a link to it, say) keeps the lock;
// removing or replacing the file is seen by Lost.
TEST(DataDirLockTest, TheLockSurvivesOtherDescriptorsAndSeesTheFileGo) {
    TempDir dir;
    DataDirLock lock(dir.Path());
    EXPECT_EQ(lock.Lost(), "");
    ::close(::open((dir.Path() / "vantage.lock").c_str(), O_RDONLY));
    // The attempt comes from a second process, because a second lock in this one could be refused
    // by bookkeeping inside the process alone.
    const pid_t child = fork();
    if (child == 0) {
        try {
            DataDirLock second(dir.Path());
        } catch (const DataDirInUse&) {
            // _exit ends the child without unwinding, so the inherited dir and lock are not
            // destroyed there and the child does not go on to run further tests. Status 0 stands
            // for the expected refusal; taking the lock or any other exception ends in 1.
            _exit(0);
        } catch (...) {
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a second process took the lock";

    std::filesystem::remove(dir.Path() / "vantage.lock");
    EXPECT_NE(lock.Lost().find("was removed"), std::string::npos) << lock.Lost();
    // The name exists again but belongs to a new file, not the one that was locked, so Lost must
    // look at more than whether the path exists.
    TestSupport::WriteBytes(dir.Path() / "vantage.lock", "1\n");
    EXPECT_NE(lock.Lost().find("was replaced"), std::string::npos) << lock.Lost();
}
