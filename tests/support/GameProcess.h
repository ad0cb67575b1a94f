// One run of the vantage executable in a child process, with its gameplay events (--events) read line
// by line as they come. Header only: it needs the VANTAGE_BINARY_DIR of the test program.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace TestSupport {

class GameProcess {
public:
    using Clock = std::chrono::steady_clock;

    inline static const std::string GAME = std::string(VANTAGE_BINARY_DIR) + "/app/vantage";

    // The bot plays `levels` levels headless on the folder, quietly, printing its events.
    GameProcess(const std::filesystem::path& dir, long long levels)
        : GameProcess({"--headless", "--autoplay", "--events", "--quiet", "--levels", std::to_string(levels),
                       "--data-dir", dir.string()}) {}
    // Any command line; stderr goes to the file.
    explicit GameProcess(const std::vector<std::string>& args, const std::string& stderrFile = "/dev/null") {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        std::vector<char*> argv{const_cast<char*>(GAME.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            const int err = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, 2);
            execv(GAME.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        m_fd = out[0];
    }
    ~GameProcess() {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            Wait();
        }
        if (m_fd >= 0)
            close(m_fd);
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Reads event lines until `until` returns true, the stream ends or the deadline passes.
    template <class F> void ReadUntil(Clock::time_point deadline, F until) {
        while (!until() && !m_eof && Clock::now() < deadline) {
            pollfd p{m_fd, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0)
                continue;
            char buf[4096];
            const ssize_t n = read(m_fd, buf, sizeof buf);
            if (n <= 0) {
                m_eof = true;
                break;
            }
            m_pending.append(buf, static_cast<size_t>(n));
            for (size_t nl; (nl = m_pending.find('\n')) != std::string::npos; m_pending.erase(0, nl + 1))
                Line(m_pending.substr(0, nl));
        }
    }
    void Kill() { Signal(SIGKILL); }
    // Closes this end of the event pipe, as a reader like `head` does when it has read enough.
    void CloseOutput() {
        close(m_fd);
        m_fd = -1;
        m_eof = true;
    }
    void Signal(int signal) { kill(m_pid, signal); }
    pid_t Pid() const { return m_pid; }
    // The wait status of the process.
    int Wait() {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_reaped = true;
        return status;
    }

    int levelsCompleted = 0;
    int firstLevelLoaded = -1; // the level number of the run's first LevelLoaded event
    int lines = 0;

private:
    void Line(const std::string& line) {
        ++lines;
        if (line.find("\"event\":\"LevelComplete\"") != std::string::npos)
            ++levelsCompleted;
        if (firstLevelLoaded < 0 && line.find("\"event\":\"LevelLoaded\"") != std::string::npos) {
            const size_t at = line.find("\"level\":");
            if (at != std::string::npos)
                firstLevelLoaded = std::stoi(line.substr(at + 8));
        }
    }

    pid_t m_pid = -1;
    int m_fd = -1;
    bool m_reaped = false;
    bool m_eof = false;
    std::string m_pending;
};

} // namespace TestSupport
