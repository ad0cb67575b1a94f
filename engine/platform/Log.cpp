/*
 * Turns each log call into one entry, prints it to stderr and passes it to the registered sinks.
 * The public calls all end in Write, which holds the one state lock while it prints and then runs
 * the sinks in turn. LogCapture is itself a client of this path: it raises the silencer count and
 * registers a sink that stores entries in its own list under its own mutex.
 */
#include "engine/platform/Log.h"

#include <cstdio>
#include <utility>

namespace Engine {

namespace {

struct LogState {
    // Re-entrant so that a sink may log; also held while sinks run so that RemoveSink waits for them.
    std::recursive_mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    // Ids start at 1 and are not reused on removal, so a stale id cannot remove a later sink.
    int nextId = 1;
    bool consoleEnabled = true;
    // A count, not a flag, so captures may overlap: with two alive it is 2, and the console
    // returns only when both are gone. It leaves consoleEnabled untouched.
    int silencers = 0;
};

LogState& TheLog() {
    // Built on first use, so code that logs during static initialisation finds a ready state.
    static LogState s_state;
    return s_state;
}

} // namespace

void Log::Message(std::string_view text) {
    Write(LogType::Message, text, {});
}
void Log::Warning(std::string_view text) {
    Write(LogType::Warning, text, {});
}
void Log::Error(std::string_view text) {
    Write(LogType::Error, text, {});
}
void Log::Error(std::string_view text, std::string_view contextName) {
    Write(LogType::Error, text, contextName);
}

int Log::AddSink(Sink sink) {
    LogState& state = TheLog();
    std::lock_guard lock(state.mutex);
    int id = state.nextId++;
    state.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    LogState& state = TheLog();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.sinks, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetConsoleEnabled(bool enabled) {
    LogState& state = TheLog();
    std::lock_guard lock(state.mutex);
    state.consoleEnabled = enabled;
}

bool Log::ConsoleEnabled() {
    LogState& state = TheLog();
    std::lock_guard lock(state.mutex);
    return state.consoleEnabled;
}

std::string Log::FormatLine(const LogEntry& entry) {
    std::string line;
    switch (entry.type) {
    case LogType::Message:
        break;
    case LogType::Warning:
        line = "[warning] ";
        break;
    case LogType::Error:
        line = "[error] ";
        break;
    }
    line += entry.text;
    if (!entry.context.empty()) {
        line += " (";
        line += entry.context;
        line += ')';
    }
    return line;
}

void Log::Write(LogType type, std::string_view text, std::string_view context) {
    LogEntry entry{type, std::string(text), std::string(context)};
    LogState& state = TheLog();
    std::lock_guard lock(state.mutex);
    if (state.consoleEnabled && state.silencers == 0) {
        std::string line = FormatLine(entry);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    // A sink may add or remove sinks (or log) while we iterate: walk a copy of the list.
    auto sinks = state.sinks;
    // A sink added during this pass is absent from the copy and first sees the next entry.
    for (const auto& [id, sink] : sinks) {
        // Calling an empty std::function would throw std::bad_function_call.
        if (sink) {
            sink(entry);
        }
    }
}

void Log::SilenceConsole(int delta) {
    LogState& state = TheLog();
    std::lock_guard lock(state.mutex);
    state.silencers += delta;
}

LogCapture::LogCapture() {
    Log::SilenceConsole(+1);
    m_sinkId = Log::AddSink([this](const LogEntry& entry) {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
    });
}

LogCapture::~LogCapture() {
    // This must come first: it waits for a sink call running on another thread, which still uses
    // this object's mutex and list.
    Log::RemoveSink(m_sinkId);
    Log::SilenceConsole(-1);
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

bool LogCapture::Contains(LogType type, std::string_view substring) const {
    // Readers take only this mutex, while the sink takes it inside the log's lock; logging while
    // holding it would reverse that order and risk deadlock.
    std::lock_guard lock(m_mutex);
    for (const LogEntry& entry : m_entries) {
        if (entry.type == type && (entry.text.find(substring) != std::string::npos ||
                                   entry.context.find(substring) != std::string::npos)) {
            return true;
        }
    }
    return false;
}

int LogCapture::Count(LogType type) const {
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (const LogEntry& entry : m_entries) {
        if (entry.type == type) {
            ++count;
        }
    }
    return count;
}

void LogCapture::Clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace Engine
