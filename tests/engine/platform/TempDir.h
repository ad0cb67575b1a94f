// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>

namespace TestSupport {

// Makes a folder of its own when constructed and deletes the whole tree when destroyed, while the
// two free functions read and write complete files as raw bytes. Copying is disabled because two
// objects owning one path would both delete it.
class TempDir {
public:
    TempDir() {
        static std::atomic<unsigned> s_counter{0};
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            // The process id separates test processes running side by side, and the shared counter
            // separates objects within one. create_directory returns false for a folder that
            // already exists, so the loop tries the next number.
            m_path = base / ("vantage-platform-" + std::to_string(::getpid()) + "-" +
                             std::to_string(s_counter.fetch_add(1)));
            if (std::filesystem::create_directory(m_path)) {
                break;
            }
        }
    }
    ~TempDir() {
        std::error_code error;
        // The error_code overload reports filesystem errors without throwing, since an exception
        // leaving a destructor would terminate the program.
        std::filesystem::remove_all(m_path, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace TestSupport
