/*
 * Finds repository folders from the compiled-in source path, makes and removes temporary folders,
 * and reads or writes whole files as raw bytes.
 */
#include "tests/support/Files.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <system_error>

namespace TestSupport {

fs::path SourcePath(const std::string& relative) {
    return fs::path(VANTAGE_SOURCE_DIR) / relative;
}

std::string FixtureRoot(const std::string& name) {
    return (SourcePath("tests/fixtures") / name).string();
}

std::string AssetsDir() {
    return SourcePath("assets").string();
}

fs::path MakeTempDir(const std::string& what) {
    static std::atomic<unsigned> counter{0};
    const fs::path base = fs::temp_directory_path();
    for (;;) {
        // Process id and counter keep names apart, e.g. vantage-core-4711-0, then
        // vantage-core-4711-1. For a folder that already exists create_directory returns false and
        // the loop tries the next number; other errors throw.
        const fs::path dir = base / ("vantage-" + what + "-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(counter.fetch_add(1)));
        if (fs::create_directory(dir))
            return dir;
    }
}

TempDir::~TempDir() {
    // With an error_code a failed removal does not throw; an exception leaving a destructor would
    // end the program.
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    if (file.has_parent_path())
        fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    // Searching back from position 0 can match only at the start of the name; the order of the
    // results is unspecified.
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            out.push_back(e.path());
    return out;
}

} // namespace TestSupport
