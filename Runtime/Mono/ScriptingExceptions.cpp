// Raising managed exceptions from internal calls, and turning the exceptions that
// script calls raise into log entries with the script's file and line.
#include "Runtime/Mono/ScriptingExceptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mono/metadata/exception.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntimeHooks.h"
#include "Runtime/Mono/ScriptingThreads.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace
{
// Lines the log reports of this file carry; logs and tests rely on them.
constexpr int kExceptionStringLine = 446;

// Formats and builds the exception in a frame of its own, so that the frame that
// raises holds no buffer when the runtime unwinds past it.
__attribute__((noinline)) MonoException* MakeException(MonoImage* image, const char* nameSpace, const char* name,
                                                       const char* format, va_list args)
{
    // Text longer than the buffer is cut to fit and still terminated, so a long message loses its
    // tail rather than failing.
    char message[kScriptingExceptionMessageSize];
    vsnprintf(message, sizeof(message), format, args);
    return mono_exception_from_name_msg(image, nameSpace, name, message);
}

// Control doesn't come back to the caller, so callers must finish their cleanup, va_end included,
// before they get here. The abort backs up the noreturn promise should the runtime call ever
// return.
[[noreturn]] void Raise(MonoException* exception)
{
#if defined(__SANITIZE_ADDRESS__)
    // The runtime unwinds without the sanitizer's knowledge: forget the skipped frames.
    __asan_handle_no_return();
#endif
    mono_raise_exception(exception);
    abort();
}

// The engine module's image when it holds the engine exception class (the runtime
// builds exceptions through their parameterless constructor), else the core library.
bool FindNorvaExceptionImage(MonoImage*& image)
{
    // The image is set on both paths, so a caller can build an exception from it whatever the
    // result; the result tells which class to ask for. An engine class without a parameterless
    // constructor counts as absent.
    const ScriptingRuntimeHooks& hooks = GetScriptingRuntimeHooks();
    image = hooks.engineImage != nullptr ? hooks.engineImage() : nullptr;
    MonoClass* klass = image != nullptr ? mono_class_from_name(image, "NorvaEngine", "NorvaException") : nullptr;
    if (klass != nullptr && mono_class_get_method_from_name(klass, ".ctor", 0) != nullptr)
        return true;
    image = mono_get_corlib();
    return false;
}

// Looks only at the second character: "C:/a.cs" passes, "Assets/a.cs" doesn't.
bool IsDriveLetterPath(const std::string& file) { return file.size() >= 2 && file[1] == ':'; }

// The file of one "(at file:line)" frame; false when the frame has no colon.
bool ReadFrameLocation(const char* at, std::string& file, int& line, const char*& next)
{
    // Skips the four characters of "(at ", which the caller has already matched.
    const char* start = at + 4;
    // A drive letter's colon belongs to the file, else no drive-letter path could be told apart.
    bool driveLetter = start[0] != '\0' && start[1] == ':';
    const char* colon = std::strchr(driveLetter ? start + 2 : start, ':');
    if (colon == nullptr)
        return false;
    file.assign(start, colon);
    for (char& c : file)
    {
        // One separator form, since the caller compares the file with the base directory character
        // by character.
        if (c == '\\')
            c = '/';
    }
    // Parsing stops at the first character that isn't a digit, normally the closing bracket;
    // without digits the line is 0.
    line = static_cast<int>(std::strtol(colon + 1, nullptr, 10));
    // Past this frame's "(at ", so a search from here can't find the same frame again.
    next = colon + 1;
    return true;
}
}

// The class is looked up in the core library, so the namespace and name must be of a class defined
// there.
void RaiseScriptingException(const char* nameSpace, const char* name, const char* format, va_list args)
{
    Raise(MakeException(mono_get_corlib(), nameSpace, name, format, args));
}

void RaiseSystemException(const char* name, const char* format, va_list args)
{
    Raise(MakeException(mono_get_corlib(), "System", name, format, args));
}

// Works only in a variadic function whose last named parameter is called format, and once per
// scope because it declares locals. va_end comes before Raise, which doesn't return. The use
// supplies the last semicolon.
#define NORVA_RAISE_FROM_CORLIB(nameSpace, name)                                                \
    va_list args;                                                                               \
    va_start(args, format);                                                                     \
    MonoException* exception = MakeException(mono_get_corlib(), nameSpace, name, format, args); \
    va_end(args);                                                                               \
    Raise(exception)

void RaiseNullException(const char* format, ...) { NORVA_RAISE_FROM_CORLIB("System", "NullReferenceException"); }
void RaiseArgumentException(const char* format, ...) { NORVA_RAISE_FROM_CORLIB("System", "ArgumentException"); }
void RaiseOutOfRangeException(const char* format, ...) { NORVA_RAISE_FROM_CORLIB("System", "IndexOutOfRangeException"); }
void RaiseSecurityException(const char* format, ...) { NORVA_RAISE_FROM_CORLIB("System.Security", "SecurityException"); }

#undef NORVA_RAISE_FROM_CORLIB

namespace
{
// Without the engine module (not loaded yet) the message still reaches the script.
MonoException* MakeNorvaException(const char* format, va_list args)
{
    MonoImage* image = nullptr;
    // The class must match the image chosen here: NorvaException from the engine image, or
    // System.Exception from the core library.
    const bool hasEngineClass = FindNorvaExceptionImage(image);
    return hasEngineClass ? MakeException(image, "NorvaEngine", "NorvaException", format, args)
                          : MakeException(image, "System", "Exception", format, args);
}
}

void RaiseNorvaException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    MonoException* exception = MakeNorvaException(format, args);
    va_end(args);
    Raise(exception);
}

void RaiseNullExceptionObject(const void* object)
{
    // The message is empty, so there is nothing to format and MakeException isn't needed.
    Raise(mono_exception_from_name_msg(mono_get_corlib(), "System", "NullReferenceException", ""));
}

// Unlike the Raise functions this returns, so the caller's frames end normally and their
// destructors run; the caller must still return by itself. The runtime throws the exception once
// the internal call is back in managed code.
void SetPendingScriptingException(const char* nameSpace, const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    MonoException* exception = MakeException(mono_get_corlib(), nameSpace, name, format, args);
    va_end(args);
    // False means don't overwrite: an exception already pending stays, so the first one set is the
    // one the script sees.
    mono_runtime_set_pending_exception(exception, false);
}

void SetPendingNorvaException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    MonoException* exception = MakeNorvaException(format, args);
    va_end(args);
    mono_runtime_set_pending_exception(exception, false);
}

void PostprocessStacktrace(const char* text, std::string& result)
{
    const ScriptingRuntimeHooks& hooks = GetScriptingRuntimeHooks();
    const ScriptingMethod postprocess =
        hooks.postprocessStacktrace != nullptr ? hooks.postprocessStacktrace() : ScriptingMethod();
    // On this and the other early returns the result is left untouched. ExtractExceptionInfo
    // passes an empty string, so the stripped trace then stays empty.
    if (postprocess.IsNull())
        return;
    // Must come before the arguments are built, since AddString is given text for a managed call.
    if (!CheckCurrentThreadAttachedToScriptRuntime())
        return;
    ScriptingInvocation invocation(postprocess);
    // LogScriptingException itself reaches this function, so logging a failure that way would run
    // the same hook again. The exception is taken from Invoke instead and answered with a console
    // line.
    invocation.logException = false;
    invocation.arguments.AddString(text);
    invocation.arguments.AddBoolean(true);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr processed = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        PrintConsole("Failed to postprocess stacktrace\n");
        return;
    }
    result = ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(processed));
}

void ExtractExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& out)
{
    // Reset first, so each early return below leaves a blank result rather than values from an
    // earlier use.
    out = ScriptingExceptionInfo();
    const ScriptingRuntimeHooks& hooks = GetScriptingRuntimeHooks();
    const ScriptingMethod extract = hooks.extractExceptionInfo != nullptr ? hooks.extractExceptionInfo() : ScriptingMethod();
    if (extract.IsNull())
        return;

    ScriptingStringPtr message = nullptr;
    ScriptingStringPtr stackTrace = nullptr;
    ScriptingInvocation invocation(extract);
    invocation.logException = false;
    invocation.arguments.AddObject(reinterpret_cast<ScriptingObjectPtr>(exception));
    // The managed method writes its two strings through these addresses, so both locals must
    // outlive the Invoke call.
    invocation.arguments.AddValuePointer(&message);
    invocation.arguments.AddValuePointer(&stackTrace);
    ScriptingExceptionPtr secondException = nullptr;
    invocation.Invoke(&secondException);
    if (secondException != nullptr)
    {
        // Names only the class of the second exception, read from metadata. Asking it for its text
        // would mean running managed code again, which has just failed.
        std::string text = std::string("Couldn't extract exception string from exception (another exception of class '") +
                           mono_class_get_name(mono_object_get_class(reinterpret_cast<MonoObject*>(secondException))) +
                           "' was thrown while processing the stack trace)";
        LogError(text, kExceptionStringLine);
        return;
    }

    out.message = ScriptingStringToStdString(message);
    out.stackTrace = ScriptingStringToStdString(stackTrace);
    if (!out.stackTrace.empty())
    {
        PostprocessStacktrace(out.stackTrace.c_str(), out.strippedStackTrace);
        // The result is ignored because file and line may be filled in even when it is false. The
        // stripped trace must be ready by now, as it is the text searched.
        ExtractFileAndLineFromStackTrace(out.strippedStackTrace.c_str(), out.line, out.file);
    }
}

void LogScriptingException(ScriptingExceptionPtr exception, int contextInstanceID, const char* prefix)
{
    ScriptingExceptionInfo info;
    // If extraction fails, an entry is still dispatched below, made from the reset info and the
    // prefix.
    ExtractExceptionInfo(exception, info);
    if (prefix != nullptr && prefix[0] != '\0')
        info.message = prefix + info.message;
    DispatchLogEntry(info.message.c_str(), info.strippedStackTrace.c_str(), info.stackTrace.c_str(), info.errorNum,
                     info.file.c_str(), info.line, LogMode::ScriptException, contextInstanceID, 0);
}

// The result doesn't say whether a location was found. It is false when there is none and also
// when the first frame is taken at once; it is true when the first frame was a drive-letter path
// outside the project, even if no later frame replaced it.
bool ExtractFileAndLineFromStackTrace(const char* stackTrace, int& line, std::string& file)
{
    const char* at = std::strstr(stackTrace, "(at ");
    if (at == nullptr)
        return false;
    const char* next = nullptr;
    if (!ReadFrameLocation(at, file, line, next))
        return false;

    // A frame inside the project, or one that is not a drive-letter path, is the answer.
    const std::string baseDirectory = GetBaseDirectory();
    // With base "C:/Proj", both "C:/Proj/A.cs" and "Assets/A.cs" are accepted here, while
    // "D:/build/B.cs" goes on to the loop. An empty base is ruled out first because it would match
    // every path.
    if ((!baseDirectory.empty() && file.compare(0, baseDirectory.size(), baseDirectory) == 0) || !IsDriveLetterPath(file))
        return false;

    // A drive-letter path outside the project: prefer the first later frame with an ordinary path.
    while ((at = std::strstr(next, "(at ")) != nullptr)
    {
        // Read into locals, so a frame that is unreadable or passed over doesn't disturb the first
        // frame's file and line, which remain the fallback.
        std::string laterFile;
        int laterLine = 0;
        if (!ReadFrameLocation(at, laterFile, laterLine, next))
            break;
        if (!IsDriveLetterPath(laterFile))
        {
            file = laterFile;
            line = laterLine;
            break;
        }
    }
    return true;
}
