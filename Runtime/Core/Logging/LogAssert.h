// The engine-wide log reporter: every error, assertion, warning and information
// message goes through LogString, then to the script log callback and the console.
#pragma once

#include <cstdarg>
#include <string>

// The mode word of a log entry: a set of flag bits. The reporter reads the bits of
// its classification masks (LogAssert.cpp) and carries every other bit through to
// the hooks. These are the words engine code reports with.
enum class LogMode : int
{
    Error = 0x1,                      // engine error
    Assert = 0x2,                     // engine assertion
    Info = 0x4,                       // information
    CorruptedFile = 0x11,             // a corrupted data file (error)
    ScriptAssemblyError = 0x44,       // a script assembly that failed to load (error, log printer)
    ScriptingWarning = 0x200,         // warning raised by a script-facing engine call
    ScriptCacheError = 0x804,         // a problem found while caching script methods (error, log printer)
    ScriptApiError = 0x4100,          // the script API's error log call
    ScriptApiWarning = 0x4200,        // the script API's warning log call
    ScriptApiLog = 0x4400,            // the script API's plain log call
    FailedCheck = 0x8011,             // the text of a failed engine check (error)
    ScriptException = 0x20104,        // an exception raised by a script
    ErrorWithoutStackTrace = 0x40001, // error that must not ask for a managed stack trace
};

inline constexpr int LogModeBits(LogMode mode) { return static_cast<int>(mode); }

// Classification handed to the script callback and to the console hook.
enum LogType : int
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
    kLogTypePlain = 5,
};

// The reporter's entry. Engine code reports through the short calls at the end
// of this file, never with these positional arguments.
void LogString(const char* message, int errorNum, const char* file, int line, LogMode mode, int context, int identifier);
void DispatchLogEntry(const char* message, const char* callbackStackTrace, const char* consoleStackTrace, int errorNum,
                      const char* file, int line, LogMode mode, int context, int identifier);

typedef void (*LogPreprocessCallback)(const std::string& message, std::string& callbackStackTrace, std::string& consoleStackTrace,
                                      int errorNum, std::string& file, int& line, LogMode mode, int context);
typedef void (*ScriptLogCallback)(const char* message, const char* stackTrace, LogType type);
typedef int (*ConsolePrintHook)(LogType type, const char* format, va_list args);

void SetLogPreprocessCallback(LogPreprocessCallback hook);
void SetScriptLogCallback(ScriptLogCallback callback, bool callableFromAnyThread);
void SetConsolePrintHook(ConsolePrintHook hook);
ConsolePrintHook GetConsolePrintHook();
// Entries dispatched since start-up, by their log type (any thread). The console
// hook sees the printer's type, which for some entries differs: a script
// exception is printed through the log printer.
int GetDispatchedLogEntryCount(LogType type);

void PrintConsoleV(LogType type, const char* format, va_list args);
void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleAssert(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleLines(const char* text, int maxLineLength = -1);

std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args);
std::string IntToString(int value);
std::string GetConsoleLogPath();

// Short calls for each kind engine code reports. Engine code reports with an
// empty file name, as the shipped engine does, and the given line; context is the
// instance ID of the object concerned (0: none).
inline void LogError(const char* message, int line, int context = 0)
{
    LogString(message, 0, "", line, LogMode::Error, context, 0);
}
inline void LogError(const std::string& message, int line, int context = 0) { LogError(message.c_str(), line, context); }
inline void LogWarning(const char* message, int line, int context = 0)
{
    LogString(message, 0, "", line, LogMode::ScriptingWarning, context, 0);
}
inline void LogWarning(const std::string& message, int line, int context = 0) { LogWarning(message.c_str(), line, context); }
inline void LogInfo(const char* message, int line, int context = 0)
{
    LogString(message, 0, "", line, LogMode::Info, context, 0);
}
inline void LogInfo(const std::string& message, int line, int context = 0) { LogInfo(message.c_str(), line, context); }
inline void LogAssertion(const char* message, int line, int context = 0)
{
    LogString(message, 0, "", line, LogMode::Assert, context, 0);
}
inline void LogAssertion(const std::string& message, int line, int context = 0) { LogAssertion(message.c_str(), line, context); }
inline void LogFailedCheck(const char* message, int line) { LogString(message, 0, "", line, LogMode::FailedCheck, 0, 0); }
inline void LogFailedCheck(const std::string& message, int line) { LogFailedCheck(message.c_str(), line); }
// A data file found corrupted (an error).
inline void LogCorruptedFile(const std::string& message, int line)
{
    LogString(message.c_str(), 0, "", line, LogMode::CorruptedFile, 0, 0);
}
// An error on a thread the script runtime does not know: no managed stack trace is asked for.
inline void LogErrorWithoutStackTrace(const char* message, int line)
{
    LogString(message, 0, "", line, LogMode::ErrorWithoutStackTrace, 0, 0);
}

// Where a report of one of the other modes points and whom it concerns, by name:
//     LogReport(LogMode::ScriptCacheError, text, { .file = kCacheFile, .line = 202, .context = ownerID });
struct LogOrigin
{
    const char* file = "";
    int line = 0;
    int context = 0;    // instance ID of the object concerned (0: none)
    int identifier = 0; // instance ID the report is filed under (0: none)
};
inline void LogReport(LogMode mode, const std::string& message, const LogOrigin& origin)
{
    LogString(message.c_str(), 0, origin.file, origin.line, mode, origin.context, origin.identifier);
}

// The same at the caller's line.
#define ErrorString(msg) LogError((msg), __LINE__)
#define ErrorStringObject(msg, instanceID) LogError((msg), __LINE__, (instanceID))
#define WarningString(msg) LogWarning((msg), __LINE__)
#define WarningStringObject(msg, instanceID) LogWarning((msg), __LINE__, (instanceID))
#define AssertString(msg) LogAssertion((msg), __LINE__)
#define LogInfoString(msg) LogInfo((msg), __LINE__)
