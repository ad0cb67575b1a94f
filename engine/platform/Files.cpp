#include "engine/platform/Files.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Engine::Files {

namespace fs = std::filesystem;

namespace {

// Writes all of data to fd, retrying after short writes and interruptions.
bool WriteFully(int fd, std::string_view data) {
    const char* cursor = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, cursor, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        cursor += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

std::atomic<unsigned> s_tempCounter{0};

} // namespace

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

bool Delete(const fs::path& path) {
    std::error_code error;
    return fs::remove(path, error) && !error;
}

bool Copy(const fs::path& from, const fs::path& to, bool overwrite) {
    std::error_code error;
    if (!fs::is_regular_file(from, error)) {
        return false;
    }
    // A link in the target's place is replaced, never written through.
    if (fs::is_symlink(fs::symlink_status(to, error))) {
        if (!overwrite || !fs::remove(to, error)) {
            return false;
        }
    }
    const auto options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    return fs::copy_file(from, to, options, error) && !error;
}

bool Move(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) {
        return true;
    }
    if (error != std::errc::cross_device_link || !fs::is_regular_file(from, error)) {
        return false;
    }
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, error) || error) {
        return false;
    }
    return fs::remove(from, error) && !error;
}

bool AppendText(const fs::path& path, std::string_view utf8) {
    // Never through a link: the file written is the one named.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = WriteFully(fd, utf8);
    const bool closed = ::close(fd) == 0;
    return written && closed;
}

std::optional<std::string> ReadAllText(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    // Straight from the descriptor in large blocks (the first one the file's size): a stream's small
    // buffer makes a call to the system every few kilobytes, and on the web build each of those is a
    // call out of the WebAssembly.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    constexpr size_t BLOCK = 64 * 1024;
    struct stat info {};
    std::string text(
        ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<size_t>(info.st_size) + 1 : BLOCK, '\0');
    size_t used = 0;
    for (;;) {
        if (used == text.size()) {
            text.resize(used + BLOCK);
        }
        const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        used += static_cast<size_t>(got);
    }
    ::close(fd);
    text.resize(used);
    return text;
}

bool WriteAllText(const fs::path& path, std::string_view utf8) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
        return false;
    }
    // The temporary file sits beside the target so that the rename stays on one file system.
    fs::path temp = path;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(s_tempCounter.fetch_add(1));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = WriteFully(fd, utf8);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    fs::path folder = path.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool CreateDirectories(const fs::path& path) {
    std::error_code error;
    fs::create_directories(path, error);
    return fs::is_directory(path, error);
}

bool IsInside(const std::filesystem::path& root, const std::filesystem::path& path) {
    auto r = root.begin(), q = path.begin();
    for (; r != root.end(); ++r, ++q)
        if (q == path.end() || *r != *q)
            return false;
    return true;
}

} // namespace Engine::Files
