// Files for tests: fresh folders under the system's temporary folder, whole-file reads and writes, and
// the folders of the repository the tests run from.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

namespace fs = std::filesystem;

// A file or folder of the repository, e.g. SourcePath("tests/fixtures/level").
fs::path SourcePath(const std::string& relative);
// The fixture folder tests/fixtures/NAME, as a string (the form world options take).
std::string FixtureRoot(const std::string& name);
// The game's own data files (assets/ in the repository).
std::string AssetsDir();

// A new, empty folder named after `what`; the caller removes it (or it stays for a look after a failure).
fs::path MakeTempDir(const std::string& what);

// A new, empty folder that is removed with everything in it when the test leaves its scope, failed or not.
class TempDir {
public:
    explicit TempDir(const std::string& what = "test") : m_path(MakeTempDir(what)) {}
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& Path() const { return m_path; }
    std::string Str() const { return m_path.string(); }
    fs::path operator/(const std::string& name) const { return m_path / name; }

private:
    fs::path m_path;
};

// The whole file (empty when it cannot be read).
std::string ReadBytes(const fs::path& file);
// Writes the file anew, making its folder first when it is missing.
void WriteBytes(const fs::path& file, const std::string& bytes);
// Files of the folder whose names start with the prefix.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix);

} // namespace TestSupport
