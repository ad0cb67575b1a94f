/*
 * Passes log entries to the log file, to a list kept per system and to the engine's log, each
 * under its own conditions. Traffic also runs the other way: a sink on the engine's log copies
 * errors raised elsewhere into the file, and a per-thread mark keeps this logger's own entries
 * from returning through it. Errors that come before the file exists can be held and are written
 * when OpenFile runs. Init opens the file and builds the system table; until then every valid
 * system number leads to the default system.
 */
#include "core/debugging/Debugger.h"

#include "core/debugging/AssertManager.h"
#include "core/utils/JsonSerializer.h"
#include "core/utils/TimeUtils.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/StaticResets.h"
#include "engine/platform/ThreadLocal.h"

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define VANTAGE_HAS_BACKTRACE 1
#endif

#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace GVCore::Debugging {

// A bit mask: a severity reaches the file only when all its bits are set here. ResetForTests
// repeats this starting value, so the two must change together.
int Debugger::s_loggingLevel = 273;
// Used for system number -1, and for other valid numbers while the table is empty.
Debugger::System Debugger::s_defaultSystem;
std::vector<Debugger::System> Debugger::s_systems;
bool Debugger::s_popupsEnabled = true;
std::set<std::string> Debugger::s_ignoreDebug;
// Null while no file is open; writers test it under s_fileMutex.
std::unique_ptr<std::ofstream> Debugger::s_logStream;
std::unique_ptr<AssertManager> Debugger::s_assertManager;
std::function<std::string()> Debugger::s_stackTraceProvider;
// The state above is made as the program starts.
[[maybe_unused]] static const bool s_resetRegistered =
    (Engine::StaticResets::Register(&Debugger::ResetForTests), true);

namespace {

// Table index of the first game system; the indices below it belong to the shared systems.
constexpr int FIRST_GAME_SYSTEM = 40;
// Once this many errors are held, further ones are dropped, so the earliest are kept.
constexpr size_t MAX_HELD_ERRORS = 100;

// Guards the file, the logging level and the held errors: the engine's log reaches them from any thread.
std::mutex s_fileMutex;
// 0 means that no sink is installed.
int s_engineSinkId = 0;
bool s_holding = false;
std::vector<std::string> s_held;
// Set while this logger passes its own entry on to the engine's log, which must not come back to the file.
VANTAGE_THREAD_LOCAL bool t_passingOn = false;

// Marks the thread for the length of a scope. It puts back the earlier value instead of false, so
// a nested scope does not end the outer one's mark.
struct PassingOn {
    PassingOn() : m_was(t_passingOn) { t_passingOn = true; }
    ~PassingOn() { t_passingOn = m_was; }
    PassingOn(const PassingOn&) = delete;
    PassingOn& operator=(const PassingOn&) = delete;
    bool m_was;
};

std::string DefaultStackTrace() {
#ifndef VANTAGE_HAS_BACKTRACE
    return {}; // this C library (the web's) walks no stack
#else
    // Deeper stacks are cut off at 64 frames.
    void* frames[64];
    const int n = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, n);
    std::string trace;
    if (symbols == nullptr)
        return trace;
    // Skip this function, CurrentStackTrace and ErrorInternal: the trace starts at the logging call.
    for (int i = 3; i < n; ++i) {
        trace.append(symbols[i]);
        trace.push_back('\n');
    }
    // backtrace_symbols returns one allocated block that also contains the strings, so only the
    // array is freed.
    std::free(symbols);
    return trace;
#endif
}

} // namespace

void Debugger::OpenFile() {
    const std::filesystem::path folder = Engine::Application::PersistentDataPath();
    Engine::Files::CreateDirectories(folder);
    const std::filesystem::path current = folder / SAVE_FILE;
    const std::filesystem::path previous = folder / PREVIOUS_SAVE_FILE;
    // Two logs are kept at most: after the third start the files hold runs 3 and 2, and run 1's is
    // gone. Without a current file the previous one is left alone.
    if (Engine::Files::Exists(current)) {
        if (Engine::Files::Exists(previous))
            Engine::Files::Delete(previous);
        Engine::Files::Copy(current, previous, true);
        Engine::Files::Delete(current);
    }
    InstallEngineSink();
    // The log is never written through a link (to the lock file or the database, say): one left in
    // its place is removed first.
    std::error_code linkError;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(current, linkError)))
        std::filesystem::remove(current, linkError);
    // Binary mode keeps '\n' as a single byte on every platform.
    auto stream = std::make_unique<std::ofstream>(current, std::ios::out | std::ios::app | std::ios::binary);
    const bool open = stream->is_open();
    {
        // The stream is put in place and the held lines written under one lock, so they come
        // before anything another thread logs next. If the file did not open, the held lines are
        // discarded and holding ends all the same.
        std::lock_guard lock(s_fileMutex);
        s_logStream = open ? std::move(stream) : nullptr;
        for (const std::string& line : s_held)
            if (s_logStream)
                *s_logStream << line;
        if (s_logStream)
            s_logStream->flush();
        s_held.clear();
        s_holding = false;
    }
    // Reported after the lock is released: the engine's log can lead back to OnEngineEntry, which
    // takes the same non-recursive mutex.
    if (!open)
        Engine::Log::Error("Debugger: cannot open the log file " + current.string());
}

// Gets held errors into a file when the normal start has not opened one. Does nothing if a file is
// already open or nothing is being held.
void Debugger::WriteHeldErrors() {
    {
        // The lock covers only the test, because OpenFile takes the mutex itself.
        std::lock_guard lock(s_fileMutex);
        if (s_logStream || !s_holding)
            return;
    }
    try {
        OpenFile();
    } catch (const std::exception& e) {
        // The file is a courtesy here: the failure that led here is what the caller reports.
        Engine::Log::Warning(std::string("Debugger: the log file cannot be started: ") + e.what());
    }
}

// Starting the debug log:
//   1. the previous run's log is kept under its second name and a new file starts;
//   2. the system table: the shared systems, then the game's;
//   3. the assert manager is made.
void Debugger::Init(const std::vector<std::string>& gameSystems) {
    // 1. Keep the previous run's log under its second name and start a new file.
    OpenFile();

    // 2. The system table: the shared systems first, then the game's (its last name, the count, gets no
    //    entry).
    const std::vector<std::string>& shared = SharedSystems::SystemNames();
    // Game names {A, B, COUNT} give 3 + 39 = 42 entries: 0 to 39 shared, 40 for A and 41 for B.
    // The shared list must therefore have at least 40 names.
    const size_t count = gameSystems.size() + (FIRST_GAME_SYSTEM - 1);
    // Starts from fresh entries, so a repeated Init drops the collected logs and the logging
    // switches.
    s_systems.assign(count, System{});
    for (size_t i = 0; i < count; ++i)
        s_systems[i].name = i < FIRST_GAME_SYSTEM ? shared[i] : gameSystems[i - FIRST_GAME_SYSTEM];

    // 3.
    s_assertManager = std::make_unique<AssertManager>();
}

// Resolves a system number to its entry. The reference holds until the table is rebuilt by Init or
// cleared by ResetForTests.
Debugger::System& Debugger::PickSystem(int system) {
    if (system == -1 || s_systems.empty())
        return s_defaultSystem;
    // Negative numbers are rejected before the cast, which would turn them into huge indices.
    if (system < -1 || static_cast<size_t>(system) >= s_systems.size())
        throw std::out_of_range("Debugger: no log system number " + std::to_string(system) +
                                " (the table has " + std::to_string(s_systems.size()) + ")");
    return s_systems[static_cast<size_t>(system)];
}

const std::string& Debugger::SystemName(int system) {
    return PickSystem(system).name;
}

const char* Debugger::SeverityName(Severity severity) {
    switch (severity) {
    case Severity::MESSAGE:
        return "MESSAGE";
    case Severity::WARNING:
        return "WARNING";
    case Severity::ERROR:
        return "ERROR";
    }
    // Reached only by a value outside the enumerators.
    return "MESSAGE";
}

const char* Debugger::GetColour(Colour colour) {
    switch (colour) {
    case Colour::WHITE:
        return "C0C0C0FF";
    case Colour::RED:
        return "FF0000FF";
    case Colour::BLUE:
        return "00FFFFFF";
    case Colour::GREEN:
        return "00FF00FF";
    case Colour::YELLOW:
        return "FFFF00FF";
    case Colour::BLACK:
        return "000000FF";
    }
    return "C0C0C0FF";
}

// The file, the system's own list and the engine's log are served in that order. An unknown system
// number throws before anything is written.
void Debugger::Log(const std::string& log, Severity severity, int system, Colour /*colour*/) {
    System& target = PickSystem(system);
    const int bits = static_cast<int>(severity);
    {
        std::lock_guard lock(s_fileMutex);
        // All bits of the severity must be in the level: with 273 (256 + 16 + 1) a severity of 17
        // (16 + 1) would pass and one of 2 would not.
        if ((bits & s_loggingLevel) == bits && target.enableLogging && s_logStream) {
            *s_logStream << Utils::TimeUtils::GetEpochTimeMills() << " :: " << SeverityName(severity)
                         << " :: " << target.name << " :: " << log << '\n';
            // Flushed per entry, so a later crash of the process does not lose it in the stream's
            // buffer.
            s_logStream->flush();
        }
    }
    // Kept whatever the level and the system's switch say; those govern only the output.
    target.logs.push_back(log);
    // Without this mark OnEngineEntry would write an error to the file a second time.
    const PassingOn passingOn;
    switch (severity) {
    case Severity::ERROR:
        ErrorInternal(target, log);
        break;
    case Severity::WARNING:
        Engine::Log::Warning(target.name + " :: " + log);
        break;
    case Severity::MESSAGE:
        // The switch silences only plain messages here; warnings and errors of a disabled system
        // still reach the engine's log.
        if (target.enableLogging)
            Engine::Log::Message(target.name + " :: " + log);
        break;
    }
}

void Debugger::ErrorInternal(const System& system, const std::string& log) {
    // The stack is walked only when something is ignored, as that is costly. An ignored error is
    // kept from the engine's log alone; Log has already handled the file and the list.
    if (!s_ignoreDebug.empty() && s_ignoreDebug.count(CurrentStackTrace()) != 0)
        return;
    Engine::Log::Error(system.name + " :: " + log);
}

void Debugger::Log(const std::string& log, int system, Colour colour) {
    Log(log, Severity::MESSAGE, system, colour);
}

void Debugger::Warning(const std::string& log, int system) {
    Log(log, Severity::WARNING, system);
}

void Debugger::Error(const std::string& log, int system) {
    Log(log, Severity::ERROR, system);
}

void Debugger::Assert(bool condition, const std::string& message) {
    // Only logs, to the default system; execution continues after a failed condition.
    if (!condition)
        Log(message, Severity::ERROR, -1);
}

void Debugger::LogHashtableAsJson(const std::string& message, const Table* table, int system) {
    if (table == nullptr)
        return;
    // Tested before encoding to spare the work, so unlike a direct Log call a disabled system gets
    // no list entry either.
    if (system != -1 && !PickSystem(system).enableLogging)
        return;
    // A table that cannot be encoded leaves the text after the separator empty.
    Log(message + " :: " + Utils::JsonSerializer::JsonEncode(*table).value_or(""), Severity::MESSAGE, system);
}

// Builds an indented listing by recursion: a table named "cfg" with a = "x" gives the lines "cfg
// {", an indented "a : x" and "}". List elements use their index as the name.
std::string Debugger::ServerObjectAsString(const Value& value, const std::string& name, int depth) {
    std::string out = GetTabs(depth) + name;
    // Strings are printed without quotes, other scalars as JSON, and "?" stands for one that
    // cannot be encoded.
    auto scalar = [](const Value& v) {
        if (v.IsString())
            return v.AsString();
        return Utils::JsonSerializer::JsonEncode(v).value_or("?");
    };
    if (const Table* t = value.TryTable()) {
        out += " {\n";
        for (const auto& [k, v] : *t) {
            // A nested container gets no indent or line break here, since the recursive call
            // writes its own.
            if (v.IsTable() || v.IsList())
                out += ServerObjectAsString(v, k, depth + 1);
            else
                out += GetTabs(depth + 1) + k + " : " + scalar(v) + "\n";
        }
        out += GetTabs(depth) + "}\n";
    } else if (value.IsList()) {
        out += " [\n";
        int i = 0;
        for (const Value& v : value.AsList()) {
            if (v.IsTable() || v.IsList())
                out += ServerObjectAsString(v, std::to_string(i), depth + 1);
            else
                out += GetTabs(depth + 1) + std::to_string(i) + " : " + scalar(v) + "\n";
            ++i;
        }
        out += GetTabs(depth) + "]\n";
    } else {
        out += " : " + scalar(value) + "\n";
    }
    return out;
}

void Debugger::PrintHashTableAsServerObject(const Table* table, const std::string& name, int system) {
    if (table == nullptr)
        return;
    Log(ServerObjectAsString(Value(*table), name), Severity::MESSAGE, system);
}

void Debugger::PrintDictionaryAsServerObject(const std::map<std::string, Value>* dictionary,
                                             const std::string& name, int system) {
    if (dictionary == nullptr)
        return;
    // Rebuilt as a Table because ServerObjectAsString recognises only tables and lists as
    // containers.
    Table table;
    for (const auto& [k, v] : *dictionary)
        table.Set(k, v);
    Log(ServerObjectAsString(Value(std::move(table)), name), Severity::MESSAGE, system);
}

void Debugger::PrintHashTableKeys(const Table* table, const std::string& name, int system) {
    if (table == nullptr)
        return;
    // Lists the top level only; nested tables appear just by their key.
    std::string out = name + " {\n";
    for (const auto& entry : *table)
        out += GetTabs(1) + entry.first + "\n";
    out += "}\n";
    Log(out, Severity::MESSAGE, system);
}

const std::vector<std::string>& Debugger::GetSystemLogs(int system) {
    return PickSystem(system).logs;
}

void Debugger::SetLoggingEnabled(bool enabled, int system) {
    PickSystem(system).enableLogging = enabled;
}

void Debugger::EnableAllSystems(bool enable) {
    // The default system is not part of the table and keeps its own switch.
    for (System& s : s_systems)
        s.enableLogging = enable;
}

void Debugger::SetLoggingLevel(int level) {
    // Locked because the engine sink reads the level from any thread.
    std::lock_guard lock(s_fileMutex);
    s_loggingLevel = level;
}

void Debugger::IgnoreStackTrace(const std::string& stackTrace) {
    // Compared as a whole string with CurrentStackTrace, so it must match that text exactly.
    s_ignoreDebug.insert(stackTrace);
}

// From here on engine errors are collected in memory until OpenFile writes them out.
void Debugger::HoldEngineErrors() {
    InstallEngineSink();
    std::lock_guard lock(s_fileMutex);
    s_holding = true;
}

void Debugger::InstallEngineSink() {
    // Installed once however often this is called; a second sink would write every engine error
    // twice.
    if (s_engineSinkId == 0)
        s_engineSinkId = Engine::Log::AddSink(&Debugger::OnEngineEntry);
}

void Debugger::OnEngineEntry(const Engine::LogEntry& entry) {
    constexpr int ERROR_BITS = static_cast<int>(Severity::ERROR);
    // Both tests come before the lock: the mark belongs to this thread, and most traffic that is
    // not an error then never waits for the mutex.
    if (entry.type != Engine::LogType::Error || t_passingOn)
        return;
    std::lock_guard lock(s_fileMutex);
    if ((ERROR_BITS & s_loggingLevel) != ERROR_BITS || (!s_logStream && !s_holding))
        return;
    // A line looks like "1700000000000 :: ERROR :: DEFAULT :: text (context)", with the brackets
    // left out when there is no context.
    std::string line = std::to_string(Utils::TimeUtils::GetEpochTimeMills()) +
                       " :: " + SeverityName(Severity::ERROR) + " :: DEFAULT :: " + entry.text;
    if (!entry.context.empty())
        line += " (" + entry.context + ")";
    line += '\n';
    if (s_logStream) {
        *s_logStream << line;
        s_logStream->flush();
    } else if (s_held.size() < MAX_HELD_ERRORS) {
        s_held.push_back(std::move(line));
    }
}

// With the stream gone, Log skips the file, and engine errors are dropped unless holding is on.
void Debugger::CloseFileStream() {
    std::lock_guard lock(s_fileMutex);
    if (s_logStream)
        s_logStream->close();
    s_logStream.reset();
}

bool Debugger::FileStreamOpen() {
    std::lock_guard lock(s_fileMutex);
    return s_logStream != nullptr;
}

std::string Debugger::CurrentStackTrace() {
    // DefaultStackTrace skips a fixed three frames, counted for a call from ErrorInternal through
    // this method; another function in between would shift where the trace starts.
    return s_stackTraceProvider ? s_stackTraceProvider() : DefaultStackTrace();
}

void Debugger::SetStackTraceProvider(std::function<std::string()> provider) {
    s_stackTraceProvider = std::move(provider);
}

void Debugger::ResetForTests() {
    if (s_engineSinkId != 0)
        Engine::Log::RemoveSink(s_engineSinkId);
    s_engineSinkId = 0;
    // Called outside the block below because it locks the mutex itself.
    CloseFileStream();
    {
        std::lock_guard lock(s_fileMutex);
        s_held.clear();
        s_holding = false;
        s_loggingLevel = 273;
    }
    s_defaultSystem = System{};
    s_systems.clear();
    s_popupsEnabled = true;
    s_ignoreDebug.clear();
    s_assertManager.reset();
    s_stackTraceProvider = nullptr;
}

} // namespace GVCore::Debugging
