// Managed exceptions in both directions: the raise family used by internal calls,
// and the extraction and logging of exceptions that come back from script calls.
#pragma once

#include <cstdarg>
#include <string>
#include "Runtime/Core/Scripting/ScriptingTypes.h"

// Raised messages are cut to this many bytes, terminator included.
enum
{
    kScriptingExceptionMessageSize = 5120
};

// The raise family never returns: the managed exception unwinds straight through
// the native frames up to the calling script, running no destructors and releasing
// no locks. Call it only from a frame that owns nothing; code that does own
// something uses SetPendingScriptingException and returns.
[[noreturn]] void RaiseScriptingException(const char* nameSpace, const char* name, const char* format, va_list args);
[[noreturn]] void RaiseSystemException(const char* name, const char* format, va_list args);
[[noreturn]] void RaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "NorvaEngine.NorvaException" of the engine's managed module.
[[noreturn]] void RaiseNorvaException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A null-reference exception with the empty message; the object is not used.
[[noreturn]] void RaiseNullExceptionObject(const void* object);

// The pointer itself, or a null-reference exception "(null)".
template<class T>
T* CheckNotNullOrRaise(T* pointer)
{
    if (pointer == nullptr)
        RaiseNullException("(null)");
    return pointer;
}

// Builds the exception and leaves it pending: the runtime throws it when the
// internal call returns to managed code. The caller returns at once, normally.
void SetPendingScriptingException(const char* nameSpace, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The engine's "NorvaEngine.NorvaException", left pending the same way.
void SetPendingNorvaException(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What the log shows of a managed exception.
struct ScriptingExceptionInfo
{
    std::string message;
    std::string strippedStackTrace; // after post-processing
    std::string stackTrace;         // as the managed code gave it
    int errorNum = 0;
    std::string file; // of the first frame that names one; "" when none
    int line = -1;
};

// The managed stack-trace post-processing applied to a raw trace; result unchanged without it.
void PostprocessStacktrace(const char* text, std::string& result);

void ExtractExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& out);
// One log entry (mode 0x20104), the context object's instance ID, prefix before the message.
void LogScriptingException(ScriptingExceptionPtr exception, int contextInstanceID, const char* prefix);
inline void LogScriptingException(ScriptingObjectPtr exception, int contextInstanceID, const char* prefix)
{
    LogScriptingException(reinterpret_cast<ScriptingExceptionPtr>(exception), contextInstanceID, prefix);
}
// File and line of the "(at file:line)" frames; see the source for the drive-letter rule.
bool ExtractFileAndLineFromStackTrace(const char* stackTrace, int& line, std::string& file);
