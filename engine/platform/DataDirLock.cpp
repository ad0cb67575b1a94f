#include "engine/platform/DataDirLock.h"

#include <mutex>
#include <set>
#include <system_error>

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
#define VANTAGE_FILE_LOCKS 1
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Engine {

namespace {

std::mutex s_mutex;

std::set<std::string>& HeldHere() {
    static std::set<std::string> s_held;
    return s_held;
}

std::string InUse(const std::filesystem::path& dir, const std::string& by) {
    return "the data folder '" + dir.string() + "' is in use by another copy of the game" + by +
           "; quit that one first or use another --data-dir";
}

} // namespace

DataDirLock::DataDirLock(const std::filesystem::path& dataDir) {
    std::error_code error;
    std::filesystem::path key = std::filesystem::weakly_canonical(std::filesystem::absolute(dataDir), error);
    m_key = (error ? dataDir : key).lexically_normal().string();
    {
        std::lock_guard lock(s_mutex);
        if (!HeldHere().insert(m_key).second)
            throw DataDirInUse(InUse(dataDir, " in this process"));
    }
#ifdef VANTAGE_FILE_LOCKS
    const std::filesystem::path file = dataDir / FILE_NAME;
    auto fail = [&](const std::string& message) {
        if (m_fd >= 0)
            ::close(m_fd);
        std::lock_guard lock(s_mutex);
        HeldHere().erase(m_key);
        return message;
    };
    m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        const int why = errno;
        throw std::runtime_error(fail("the data folder '" + dataDir.string() +
                                      "' cannot hold the game's files: its lock file '" + file.string() +
                                      "' cannot be made (" + std::strerror(why) + ")"));
    }
    struct flock want {};
    want.l_type = F_WRLCK;
    want.l_whence = SEEK_SET;
    if (::fcntl(m_fd, F_SETLK, &want) != 0) {
        const int why = errno;
        if (why != EACCES && why != EAGAIN)
            throw std::runtime_error(fail("the data folder '" + dataDir.string() + "' cannot be locked (" +
                                          std::strerror(why) + ")"));
        struct flock holder {};
        holder.l_type = F_WRLCK;
        holder.l_whence = SEEK_SET;
        std::string by;
        if (::fcntl(m_fd, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK)
            by = " (process " + std::to_string(holder.l_pid) + ")";
        throw DataDirInUse(fail(InUse(dataDir, by)));
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(m_fd, 0) != 0 || ::pwrite(m_fd, pid.data(), pid.size(), 0) < 0) {
        // The number is for people only; the lock holds without it.
    }
#endif
}

DataDirLock::~DataDirLock() {
#ifdef VANTAGE_FILE_LOCKS
    if (m_fd >= 0)
        ::close(m_fd); // drops the lock
#endif
    std::lock_guard lock(s_mutex);
    HeldHere().erase(m_key);
}

} // namespace Engine
