/*
 * Lets one holder at a time use a data folder. A set of folder keys refuses a second holder within
 * the process; where file locks are built in, an exclusive lock on a file in the folder refuses
 * other processes. The constructor claims the key first, then opens, checks and locks the file,
 * and undoes both claims if a step fails. The lock lasts as long as the descriptor stays open, and
 * Lost tells whether the path still names the locked file.
 */
#include "engine/platform/DataDirLock.h"

#include <mutex>
#include <set>
#include <system_error>

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
// Without this, as in Emscripten and Windows builds, only the set of held folders guards, and
// other processes are not noticed.
#define VANTAGE_FILE_LOCKS 1
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Engine {

namespace {

std::mutex s_lockMutex;

// The keys of folders locked by this process. Access it only with s_lockMutex held.
std::set<std::string>& HeldHere() {
    static std::set<std::string> s_held;
    return s_held;
}

// The text in by follows the word "game" directly, so it must be empty or start with a space.
std::string InUse(const std::filesystem::path& dir, const std::string& by) {
    return "the data folder '" + dir.string() + "' is in use by another copy of the game" + by +
           "; quit that one first or use another --data-dir";
}

#ifdef VANTAGE_FILE_LOCKS
// An exclusive lock on the whole file that only the descriptor's own closing drops. False with errno
// set when it cannot be taken.
bool LockWhole(int fd) {
#ifdef F_OFD_SETLK
    // Zeroed start and length mean from the first byte to the end, however long the file grows.
    // The process field must also be zero for this kind of lock.
    struct flock want {};
    want.l_type = F_WRLCK;
    want.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &want) == 0)
        return true;
    if (errno != EINVAL)
        return false;
        // A kernel without open file description locks: flock has the same lifetime.
#endif
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    // Gives a busy lock one error code whichever call reported it; the constructor tests for
    // EACCES and EAGAIN.
    if (errno == EWOULDBLOCK)
        errno = EAGAIN;
    return false;
}

// The process number the holder wrote into the file, as " (process N)", or empty.
std::string Holder(int fd) {
    // Reads one byte less than the buffer holds, so the zeroed last byte ends the text for strtol.
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0)
        return {};
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return pid > 0 && end != text ? " (process " + std::to_string(pid) + ")" : std::string();
}
#endif

} // namespace

DataDirLock::DataDirLock(const std::filesystem::path& dataDir) : m_file(dataDir / FILE_NAME) {
    std::error_code error;
    // Resolves links and relative parts so that two spellings of one folder give the same key. If
    // that fails, the path as given is used.
    std::filesystem::path key = std::filesystem::weakly_canonical(std::filesystem::absolute(dataDir), error);
    m_key = (error ? dataDir : key).lexically_normal().string();
    {
        std::lock_guard lock(s_lockMutex);
        // A refused insert leaves the first holder's entry alone; it must not be erased on this
        // path.
        if (!HeldHere().insert(m_key).second)
            throw DataDirInUse(InUse(dataDir, " in this process"));
    }
#ifdef VANTAGE_FILE_LOCKS
    // A constructor that throws gets no destructor call, so each later failure passes through here
    // to close the descriptor and free the key. It hands the message back for use inside the
    // throw.
    auto fail = [&](const std::string& message) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        std::lock_guard lock(s_lockMutex);
        HeldHere().erase(m_key);
        return message;
    };
    const std::string file = m_file.string();
    // Not through a link, and never truncated: what is there is only written once it proves ours.
    m_fd = ::open(m_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0644);
    if (m_fd < 0) {
        const int why = errno;
        // With O_NOFOLLOW, open reports a symbolic link in the file's place as ELOOP.
        if (why == ELOOP)
            throw std::runtime_error(fail("the data folder '" + dataDir.string() +
                                          "' cannot be locked: its lock file '" + file +
                                          "' is a symbolic link; remove it and start again"));
        throw std::runtime_error(fail("the data folder '" + dataDir.string() +
                                      "' cannot hold the game's files: its lock file '" + file +
                                      "' cannot be made (" + std::strerror(why) + ")"));
    }
    // Examines the opened file rather than the path, so the answer is about the very file that
    // gets locked and written. Writing the process number into a file shared under another name
    // would damage that file.
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_nlink != 1) {
        const char* what = !S_ISREG(info.st_mode)       ? "is not a regular file"
                           : info.st_uid != ::geteuid() ? "belongs to another user"
                                                        : "is a second name of another file (a hard link)";
        throw std::runtime_error(fail("the data folder '" + dataDir.string() +
                                      "' cannot be locked: its lock file '" + file + "' " + what +
                                      "; remove it and start again"));
    }
    if (!LockWhole(m_fd)) {
        const int why = errno;
        if (why != EACCES && why != EAGAIN)
            throw std::runtime_error(fail("the data folder '" + dataDir.string() + "' cannot be locked (" +
                                          std::strerror(why) + ")"));
        // Holder reads the file as an argument, before fail closes the descriptor.
        throw DataDirInUse(fail(InUse(dataDir, Holder(m_fd))));
    }
    // Cutting to length removes the tail of a longer old number: "99" written over "12345" would
    // otherwise leave "45" on a second line.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::pwrite(m_fd, pid.data(), pid.size(), 0) < 0 ||
        ::ftruncate(m_fd, static_cast<off_t>(pid.size())) != 0) {
        // The number is for people only; the lock holds without it.
    }
#endif
}

DataDirLock::~DataDirLock() {
#ifdef VANTAGE_FILE_LOCKS
    // The file lock goes before the key. The other way round, a new lock in this process could
    // pass the set and then find the file still locked. The file itself stays in the folder.
    if (m_fd >= 0)
        ::close(m_fd); // drops the lock
#endif
    std::lock_guard lock(s_lockMutex);
    HeldHere().erase(m_key);
}

// Returns an empty string while the lock still stands, otherwise a message saying what happened.
std::string DataDirLock::Lost() const {
#ifdef VANTAGE_FILE_LOCKS
    struct stat held {};
    struct stat now {};
    if (m_fd < 0 || ::fstat(m_fd, &held) != 0)
        return "the lock on '" + m_file.string() + "' cannot be checked";
    // Uses lstat so that a link put in the file's place is seen as itself, not as its target.
    if (::lstat(m_file.c_str(), &now) != 0)
        return "the lock file '" + m_file.string() +
               "' was removed while the game ran; another copy may be using the folder";
    // The lock belongs to the file, not to its name: another process could lock a new file at this
    // path while ours is still held. Device and inode together tell the two apart.
    if (now.st_dev != held.st_dev || now.st_ino != held.st_ino)
        return "the lock file '" + m_file.string() +
               "' was replaced while the game ran; another copy may be using the folder";
#endif
    return {};
}

} // namespace Engine
