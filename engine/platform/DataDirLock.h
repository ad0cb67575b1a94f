// Keeps a data folder for one running game at a time: two games on one folder would each save their
// own progress over the other's.
//
// Rules:
// - The lock is an exclusive lock on the file "vantage.lock" in the folder, held from construction to
//   destruction on one descriptor: an open file description lock where the system has them, else
//   flock. Neither is dropped when some other descriptor of the file is closed (as a POSIX record lock
//   would be), and the operating system drops it when the process ends in any way, so a crashed or
//   killed run never leaves the folder locked. The file itself stays; it holds the number of the
//   process that last locked it, for people looking at the folder and for the message of a second copy.
// - The lock file is opened without following a link and without truncating it, and only a regular
//   file of this user with no other name is used: a link, a folder, a hard link to another file (the
//   database, say) is refused with a message naming it, and nothing is written to it.
// - Inside one process a second lock on the same folder is refused as well.
// - Lost() tells whether the file was removed or replaced while the lock is held (another copy may then
//   hold a lock on the new file): the game saves nothing over that copy's progress.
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
    // when the lock file cannot be made, is not a plain file of ours, or cannot be locked.
    explicit DataDirLock(const std::filesystem::path& dataDir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Empty while "vantage.lock" in the folder is still the file this lock holds; otherwise why not
    // (removed, replaced), in words that name the file.
    std::string Lost() const;

private:
    std::string m_key;              // the folder as this process knows it (absolute, normalised)
    std::filesystem::path m_file;   // the lock file
    [[maybe_unused]] int m_fd = -1; // the lock file (unused where there are no file locks)
};

} // namespace Engine
