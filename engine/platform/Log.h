// The engine log: messages, warnings and errors, written to stderr and handed to any number of sinks.
//
// Rules:
// - Every function here may be called from any thread (the audio device thread logs too); one lock
//   orders the entries, so every sink sees them in the same order.
// - A sink is called on the logging thread, inside that lock. A sink may log again (the lock is
//   re-entrant); it should not block on another thread that logs.
// - The console (stderr) gets one line per entry unless it is switched off (the app's --quiet) or a
//   LogCapture is alive (tests).
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogType { Message = 0, Warning = 1, Error = 2 };

struct LogEntry {
    LogType type = LogType::Message;
    std::string text;
    // The name of the object an error is about; empty when none was given.
    std::string context;
};

class Log {
public:
    static void Message(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Error(std::string_view text, std::string_view contextName);

    using Sink = std::function<void(const LogEntry&)>;
    // Returns an id for RemoveSink. Sinks are called in the order they were added.
    static int AddSink(Sink sink);
    // Unknown ids are ignored. Once it returns, the sink is not running and is never called again.
    static void RemoveSink(int id);

    static void SetConsoleEnabled(bool enabled);
    static bool ConsoleEnabled();

    // The console line of an entry: "text", "[warning] text", "[error] text" or "[error] text (context)".
    static std::string FormatLine(const LogEntry& entry);

private:
    friend class LogCapture;
    static void Write(LogType type, std::string_view text, std::string_view context);
    static void SilenceConsole(int delta);
};

// Records every entry logged while it is alive and keeps the console quiet meanwhile. For tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    // True when an entry of this type has the substring in its text or its context.
    bool Contains(LogType type, std::string_view substring) const;
    int Count(LogType type) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<LogEntry> m_entries;
    int m_sinkId = 0;
};

} // namespace Engine
