// Keeps a data folder for one running game at a time: two games on one folder would each save their
// own progress over the other's.
//
// Rules:
// - The lock is an advisory write lock (fcntl) on the file "vantage.lock" in the folder, held from
//   construction to destruction. The operating system drops it when the process ends in any way, so a
//   crashed or killed run never leaves the folder locked. The file itself stays; it holds the number of
//   the process that last locked it, for people looking at the folder.
// - Inside one process a second lock on the same folder is refused as well.
// - Where the platform has no such locks (the browser, Windows) only the in-process rule applies.
// - Only the game's runs take the lock; reading the folder (printing the store) does not.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace Engine {

// Another run holds the folder. The message is one line naming the folder (and the process when known).
class DataDirInUse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DataDirLock {
public:
    static constexpr const char* FILE_NAME = "vantage.lock";

    // Takes the lock; throws DataDirInUse when another run holds it, std::runtime_error naming the file
    // when the lock file cannot be made or locked.
    explicit DataDirLock(const std::filesystem::path& dataDir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

private:
    std::string m_key;              // the folder as this process knows it (absolute, normalised)
    [[maybe_unused]] int m_fd = -1; // the lock file (unused where there are no file locks)
};

} // namespace Engine
