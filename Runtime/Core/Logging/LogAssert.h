// The engine-wide log reporter: every error, assertion, warning and information
// message goes through LogString, then to the script log callback and the console.
#pragma once

#include <cstdarg>
#include <string>

// Mode flags interpreted by the reporter; other bits pass through to the hooks.
enum LogMode : int
{
    kLogError = 0x1,             // engine error
    kLogAssert = 0x2,            // engine assertion
    kLogInfo = 0x4,              // information
    kLogScriptingWarning = 0x200,// warning raised by a script-facing call
};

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

void LogString(const char* message, int errorNum, const char* file, int line, int mode, int context, int identifier);
void DispatchLogEntry(const char* message, const char* callbackStackTrace, const char* consoleStackTrace,
                      int errorNum, const char* file, int line, int mode, int context, int identifier);

typedef void (*LogPreprocessCallback)(const std::string& message, std::string& callbackStackTrace, std::string& consoleStackTrace,
                                      int errorNum, std::string& file, int& line, int mode, int context);
typedef void (*ScriptLogCallback)(const char* message, const char* stackTrace, LogType type);
typedef int (*ConsolePrintHook)(LogType type, const char* format, va_list args);

void SetLogPreprocessCallback(LogPreprocessCallback hook);
void SetScriptLogCallback(ScriptLogCallback callback, bool callableFromAnyThread);
void SetConsolePrintHook(ConsolePrintHook hook);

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

// Engine code reports with an empty file name, as the shipped engine does; the
// line is kept. Context is the instance ID of the object concerned (0: none).
#define ErrorString(msg) LogString(std::string(msg).c_str(), 0, "", __LINE__, kLogError, 0, 0)
#define ErrorStringObject(msg, instanceID) LogString(std::string(msg).c_str(), 0, "", __LINE__, kLogError, (instanceID), 0)
#define WarningString(msg) LogString(std::string(msg).c_str(), 0, "", __LINE__, kLogScriptingWarning, 0, 0)
#define WarningStringObject(msg, instanceID) LogString(std::string(msg).c_str(), 0, "", __LINE__, kLogScriptingWarning, (instanceID), 0)
#define AssertString(msg) LogString(std::string(msg).c_str(), 0, "", __LINE__, kLogAssert, 0, 0)
#define LogInfoString(msg) LogString(std::string(msg).c_str(), 0, "", __LINE__, kLogInfo, 0, 0)
#define LogStringMode(msg, mode, instanceID) LogString(std::string(msg).c_str(), 0, "", __LINE__, (mode), (instanceID), 0)
