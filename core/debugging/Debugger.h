// The core's logger: messages sorted by numbered log system and severity. Every message is kept in
// memory per system; enabled messages are written as lines to "waffle_log.txt" in the data folder; all
// of them are passed on to the engine's console by these rules:
//   ERROR    console error (system :: message), unless its stack trace was passed to IgnoreStackTrace
//   WARNING  console warning, whether or not the system's logging is on
//   MESSAGE  console message only when the system's logging is on
// A line reaches the file only when every bit of its severity is in the logging level, the system's
// logging is on, and the file is open. Line: "<epoch ms> :: <SEVERITY> :: <system> :: <message>".
//
// Init moves the previous run's file to "previous_waffle_log.txt" (replacing an older one) and starts
// a new, empty file. System number -1 is the default system ("DEFAULT"); before Init every number logs
// to it; after Init a number outside the table throws std::out_of_range.
//
// Errors logged straight to the engine's log (the save store's, the data files') are written to the
// file too while it is open, as lines of the default system (" (object)" appended when they name one),
// when ERROR is in the logging level. Those logged before Init are kept from HoldEngineErrors on (the
// first 100) and written when Init opens the file. Entries this logger passes on itself are not written
// twice.
// Main thread only, except that the engine's log may reach the file from any thread.
#pragma once

#include "core/Value.h"
#include "core/debugging/SharedSystems.h"
#include "engine/platform/Log.h"

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace GVCore::Debugging {

class AssertManager;

class Debugger {
public:
    static constexpr const char* SAVE_FILE = "waffle_log.txt";
    static constexpr const char* PREVIOUS_SAVE_FILE = "previous_waffle_log.txt";

    enum class Severity : int { MESSAGE = 1, WARNING = 16, ERROR = 256 };
    enum class Colour : int { WHITE = 0, RED = 1, BLUE = 2, GREEN = 3, YELLOW = 4, BLACK = 5 };

    struct System {
        std::string name = "DEFAULT";
        std::vector<std::string> logs;
        bool enableLogging = false;
    };

    // Opens the log and builds the system table from the names of the game's system enumeration (all of
    // its names, the count name included, e.g. SharedSystems::SystemNames()).
    static void Init(const std::vector<std::string>& gameSystems);

    static void Log(const std::string& log, Severity severity, int system = -1,
                    Colour colour = Colour::WHITE);
    static void Log(const std::string& log, int system = -1, Colour colour = Colour::WHITE);
    static void Warning(const std::string& log, int system = -1);
    static void Error(const std::string& log, int system = -1);
    static void Assert(bool condition, const std::string& message);

    static void LogHashtableAsJson(const std::string& message, const Table* table, int system = -1);
    static void PrintHashTableAsServerObject(const Table* table, const std::string& name = "object",
                                             int system = -1);
    static void PrintDictionaryAsServerObject(const std::map<std::string, Value>* dictionary,
                                              const std::string& name = "object", int system = -1);
    static void PrintHashTableKeys(const Table* table, const std::string& name = "object", int system = -1);
    // An indented multi-line rendering: "name {", one "key : value" line per member (nested tables and
    // lists one tab deeper), "}".
    static std::string ServerObjectAsString(const Value& value, const std::string& name, int depth = 0);
    static std::string GetTabs(int depth) {
        return std::string(static_cast<size_t>(depth < 0 ? 0 : depth), '\t');
    }

    static const std::vector<std::string>& GetSystemLogs(int system);
    static void SetLoggingEnabled(bool enabled, int system);
    static void EnableAllSystems(bool enable = true);
    static void SetLoggingLevel(int level);
    static int LoggingLevel() { return s_loggingLevel; }
    static void EnableDebugPopups(bool enabled) { s_popupsEnabled = enabled; }
    static bool PopupsEnabled() { return s_popupsEnabled; }
    static void IgnoreStackTrace(const std::string& stackTrace);
    // From now on, errors of the engine's log are kept until Init opens the file (see above).
    static void HoldEngineErrors();
    // Where Init never comes (the start-up scene did not load): the file is started as Init starts it,
    // with the errors held so far. Nothing happens when the file is open or nothing is held.
    static void WriteHeldErrors();
    static void CloseFileStream();
    static bool FileStreamOpen();

    static const char* GetColour(Colour colour);
    static const char* SeverityName(Severity severity);
    static size_t SystemCount() { return s_systems.size(); }
    static const std::string& SystemName(int system);
    static AssertManager* GetAssertManager() { return s_assertManager.get(); }

    // The current stack trace as text (the symbols of the calling frames, one per line). Tests can
    // replace how it is taken; an empty function restores the default.
    static std::string CurrentStackTrace();
    static void SetStackTraceProvider(std::function<std::string()> provider);

    // Tests: back to the state before Init (closes the file, forgets systems, level and ignores).
    static void ResetForTests();

private:
    static System& PickSystem(int system);
    static void ErrorInternal(const System& system, const std::string& log);
    static void OpenFile();
    static void InstallEngineSink();
    static void OnEngineEntry(const Engine::LogEntry& entry);

    static int s_loggingLevel;
    static System s_defaultSystem;
    static std::vector<System> s_systems;
    static bool s_popupsEnabled;
    static std::set<std::string> s_ignoreDebug;
    static std::unique_ptr<std::ofstream> s_logStream;
    static std::unique_ptr<AssertManager> s_assertManager;
    static std::function<std::string()> s_stackTraceProvider;
};

} // namespace GVCore::Debugging
