// LogString and the console: classification by mode word, the script log
// callback, the console block format and the printf-style helpers.
#include "Runtime/Core/Logging/LogAssert.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include "Runtime/Core/Threads/Thread.h"

namespace
{
// Mode bits that decide the log type and the console printer.
const int kModeExceptionMask = 0x20000;
// The combined bits are listed beside each mask; keep the list in step when a bit is added.
const int kModeErrorMask = 0x102951; // 0x1 0x10 0x40 0x100 0x800 0x2000 0x100000
const int kModeAssertMask = 0x2;
const int kModeWarningMask = 0x1280;   // 0x80 0x200 0x1000
const int kModeLogPrinterMask = 0x404; // 0x4 0x400
const int kModeWarningPrinterMask = 0x280;

const int kFormatBufferSize = 10240;
const int kDefaultMaxLineLength = 1023;

// Hooks are installed during start-up and shut-down, so plain pointers will do.
struct LoggingState
{
    // When false, the script callback is called only for reports from the main thread.
    bool scriptCallbackFromAnyThread;
    ConsolePrintHook consolePrintHook;
    ScriptLogCallback scriptLogCallback;
    LogPreprocessCallback preprocessCallback;
} gLogging;

// This platform keeps no console log file.
const std::string gConsoleLogPath;
// Null until the first write in PrintConsoleV, which then points it at stdout.
FILE* gConsoleFile = nullptr;

// Indexed directly by LogType, so kLogTypePlain must stay the highest value.
std::atomic<int> gDispatchedEntries[kLogTypePlain + 1];

// 1 while this thread is inside DispatchLogEntry.
thread_local int tDispatching = 0;

// The first matching mask wins, so the order of the tests is the order of severity: bits 0x1 and
// 0x2 together give an error, not an assert.
LogType LogTypeFromMode(LogMode modeWord)
{
    const int mode = LogModeBits(modeWord);
    if (mode & kModeExceptionMask)
        return kLogTypeException;
    if (mode & kModeErrorMask)
        return kLogTypeError;
    if (mode & kModeAssertMask)
        return kLogTypeAssert;
    if (mode & kModeWarningMask)
        return kLogTypeWarning;
    return kLogTypeLog;
}

typedef void (*ConsolePrinter)(const char* format, ...);

// Uses its own masks and order, so the printer need not agree with LogTypeFromMode. With no bits
// set, the type is kLogTypeLog but the printer is PrintConsoleError.
ConsolePrinter ConsolePrinterFromMode(LogMode modeWord)
{
    const int mode = LogModeBits(modeWord);
    if (mode & kModeLogPrinterMask)
        return PrintConsoleLog;
    if (mode & kModeWarningPrinterMask)
        return PrintConsoleWarning;
    if (mode & kModeAssertMask)
        return PrintConsoleAssert;
    return PrintConsoleError;
}
}

// Gives the preprocess hook a chance to fill the traces and adjust the location, then passes
// everything to DispatchLogEntry. Without a hook both traces go on as empty strings.
void LogString(const char* message, int errorNum, const char* file, int line, LogMode mode, int context, int identifier)
{
    std::string callbackTrace;
    std::string consoleTrace;
    std::string fileString = file ? file : "";
    if (gLogging.preprocessCallback)
    {
        // The hook may fill the traces and move file and line, never the message.
        const std::string messageString = message;
        gLogging.preprocessCallback(messageString, callbackTrace, consoleTrace, errorNum, fileString, line, mode, context);
    }
    DispatchLogEntry(message, callbackTrace.c_str(), consoleTrace.c_str(), errorNum, fileString.c_str(), line, mode, context,
                     identifier);
}

// Takes one report through the counter, the script callback and the console, in that order. The
// callback gets its own stack trace, and the console text gets the other.
void DispatchLogEntry(const char* message, const char* callbackStackTrace, const char* consoleStackTrace, int errorNum,
                      const char* file, int line, LogMode mode, int context, int identifier)
{
    LogType type = LogTypeFromMode(mode);

    // A report raised while this thread is already dispatching one (say from the
    // script callback) would recurse forever: drop it.
    if (tDispatching == 1)
        return;
    tDispatching = 1;
    // Counted after the recursion test, so dropped reports do not show in the totals. Relaxed
    // order is enough because no other data depends on the counter.
    gDispatchedEntries[type].fetch_add(1, std::memory_order_relaxed);

    ScriptLogCallback callback = gLogging.scriptLogCallback;
    // Off the main thread the callback is skipped unless it was installed for any thread; the
    // console output below still happens.
    if (callback && (gLogging.scriptCallbackFromAnyThread || CurrentThreadIsMainThread()))
        callback(message, callbackStackTrace, type);

    std::string text = message ? message : "";
    // An empty but non-null trace still adds the line feed. Reports from LogString pass a non-null
    // trace, so they take the multi-line form below.
    if (consoleStackTrace)
    {
        text += '\n';
        text += consoleStackTrace;
    }

    const char* fileText = file ? file : "";
    bool hasLineFeed = text.find('\n') != std::string::npos;
    ConsolePrinter printer = ConsolePrinterFromMode(mode);
    if (errorNum == 0)
    {
        // The message is passed as an argument and not as the format, so a '%' in it is printed as
        // it stands. The casts to long match %li.
        if (hasLineFeed)
            printer("%s \n(Filename: %s Line: %li)\n\n", text.c_str(), fileText, static_cast<long>(line));
        else
            printer("%s (Filename: %s Line: %li)\n", text.c_str(), fileText, static_cast<long>(line));
    }
    else
    {
        if (hasLineFeed)
            printer("%s \n(Error: %li Filename: %s Line: %li)\n\n", text.c_str(), static_cast<long>(errorNum), fileText,
                    static_cast<long>(line));
        else
            printer("%s (Error: %li Filename: %s Line: %li)\n", text.c_str(), static_cast<long>(errorNum), fileText,
                    static_cast<long>(line));
    }

    // Each path past the recursion test must reach this line. A new early return that skipped it
    // would make this thread drop all its later reports.
    tDispatching = 0;
}

void SetLogPreprocessCallback(LogPreprocessCallback hook) { gLogging.preprocessCallback = hook; }

void SetScriptLogCallback(ScriptLogCallback callback, bool callableFromAnyThread)
{
    gLogging.scriptLogCallback = callback;
    gLogging.scriptCallbackFromAnyThread = callableFromAnyThread;
}

void SetConsolePrintHook(ConsolePrintHook hook) { gLogging.consolePrintHook = hook; }

ConsolePrintHook GetConsolePrintHook() { return gLogging.consolePrintHook; }

int GetDispatchedLogEntryCount(LogType type)
{
    // A type outside the array reads as 0.
    return type >= 0 && type <= kLogTypePlain ? gDispatchedEntries[type].load(std::memory_order_relaxed) : 0;
}

void PrintConsoleV(LogType type, const char* format, va_list args)
{
    if (gLogging.consolePrintHook)
    {
        // The hook consumes its own copy; the write below needs the list untouched.
        va_list hookArgs;
        va_copy(hookArgs, args);
        int result = gLogging.consolePrintHook(type, format, hookArgs);
        va_end(hookArgs);
        // Only a result of 1 lets the text go on to the console file; with any other value the
        // hook has replaced the output.
        if (result != 1)
            return;
    }
    if (gConsoleFile == nullptr)
        gConsoleFile = stdout;
    vfprintf(gConsoleFile, format, args);
    // Flushing after each write keeps the text from being lost in the stdio buffer if the process
    // ends abruptly.
    fflush(gConsoleFile);
}

// This is a macro because va_start must run in the variadic function itself. It expects that
// function's last named parameter to be called format.
#define NORVA_PRINT_CONSOLE_WITH_TYPE(type) \
    va_list args;                           \
    va_start(args, format);                 \
    PrintConsoleV((type), format, args);    \
    va_end(args)

// LogTypeFromMode never returns kLogTypePlain, so a hook can tell this text from classified
// reports.
void PrintConsole(const char* format, ...) { NORVA_PRINT_CONSOLE_WITH_TYPE(kLogTypePlain); }
void PrintConsoleLog(const char* format, ...) { NORVA_PRINT_CONSOLE_WITH_TYPE(kLogTypeLog); }
void PrintConsoleWarning(const char* format, ...) { NORVA_PRINT_CONSOLE_WITH_TYPE(kLogTypeWarning); }
void PrintConsoleAssert(const char* format, ...) { NORVA_PRINT_CONSOLE_WITH_TYPE(kLogTypeAssert); }
void PrintConsoleError(const char* format, ...) { NORVA_PRINT_CONSOLE_WITH_TYPE(kLogTypeError); }

#undef NORVA_PRINT_CONSOLE_WITH_TYPE

// Prints the text line by line and splits long lines. With a limit of 4, "abcdefg\nhi" prints
// "abcd", "efg" and "hi". Runs of line breaks are skipped, so blank lines are not printed.
void PrintConsoleLines(const char* text, int maxLineLength)
{
    // Any limit below 1 would cut lines of no length forever: use the default.
    if (maxLineLength < 1)
        maxLineLength = kDefaultMaxLineLength;

    auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    while (isBreak(*text))
        ++text;

    std::string line;
    while (*text != '\0')
    {
        size_t length = strcspn(text, "\r\n");
        // A line exactly at the limit is not cut.
        bool cut = length > static_cast<size_t>(maxLineLength);
        if (cut)
            length = static_cast<size_t>(maxLineLength);
        line.assign(text, length);
        PrintConsole("%s\n", line.c_str());
        text += length;
        // After a cut, text points into the same line, so there is no break to skip and the next
        // pass prints the rest.
        if (!cut)
        {
            while (isBreak(*text))
                ++text;
        }
    }
}

std::string FormatStringV(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    // vsnprintf stops at the buffer size and still terminates, so longer results are cut to 10239
    // characters. It also uses up args, so a caller that needs the list again must copy it first.
    vsnprintf(buffer, sizeof(buffer), format, args);
    return std::string(buffer);
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}

std::string IntToString(int value)
{
    char buffer[256];
    snprintf(buffer, sizeof(buffer), "%i", value);
    return std::string(buffer);
}

std::string GetConsoleLogPath() { return gConsoleLogPath; }
