// Internal calls of the managed Debug: script messages and exceptions to the log
// reporter with the script's stack trace; drawing and console calls are inert.
#include <cstdlib>
#include <string>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"

namespace
{

LogMode ModeForLevel(int level)
{
    if (level == 0)
        return LogMode::ScriptApiLog;
    if (level == 1)
        return LogMode::ScriptApiWarning;
    return LogMode::ScriptApiError;
}

// The calling script's stack trace, raw and post-processed; empty when the
// engine module has no stack-trace helper.
void ExtractScriptStackTrace(std::string& stackTrace, std::string& stripped)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || manager->GetCommonClasses().extractStackTrace.IsNull())
        return;
    ScriptingInvocation invocation(manager->GetCommonClasses().extractStackTrace);
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr trace = invocation.Invoke(&exception);
    if (exception != nullptr || trace == nullptr)
        return;
    stackTrace = ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(trace));
    PostprocessStacktrace(stackTrace.c_str(), stripped);
}

// The source file and line of the trace's first frame that names a file on this machine;
// none (an empty file, line 0) when no frame does: the entry never names a file that is not there.
void FirstSourceLocation(const std::string& stackTrace, std::string& file, int& line)
{
    file.clear();
    line = 0;
    for (size_t at = stackTrace.find("(at "); at != std::string::npos; at = stackTrace.find("(at ", at + 4))
    {
        const size_t close = stackTrace.find(')', at);
        const size_t colon = stackTrace.rfind(':', close);
        if (close == std::string::npos || colon == std::string::npos || colon < at + 4)
            continue;
        const std::string candidate = stackTrace.substr(at + 4, colon - at - 4);
        if (IsFileCreated(candidate))
        {
            file = candidate;
            line = std::atoi(stackTrace.c_str() + colon + 1);
            return;
        }
    }
}

void Debug_Internal_Log(int level, ICallString message, ScriptingObjectPtr context)
{
    const std::string text = message.ToUTF8();
    std::string stackTrace;
    std::string stripped;
    ExtractScriptStackTrace(stackTrace, stripped);
    std::string file;
    int line = 0;
    FirstSourceLocation(stripped, file, line);
    // The traces are known here, so the entry goes straight to the dispatcher.
    DispatchLogEntry(text.c_str(), stripped.c_str(), stackTrace.c_str(), 0, file.c_str(), line, ModeForLevel(level),
                     GetInstanceIDFromScriptingWrapper(context), 0);
}

void Debug_Internal_LogException(ScriptingObjectPtr exception, ScriptingObjectPtr context)
{
    LogScriptingException(exception, GetInstanceIDFromScriptingWrapper(context), "");
}

void Debug_INTERNAL_CALL_DrawLine(const void*, const void*, const void*, float, int) {}
void Debug_Break() {}
void Debug_DebugBreak() {}
void Debug_ClearDeveloperConsole() {}
bool Debug_Get_Custom_PropDeveloperConsoleVisible() { return false; }
void Debug_Set_Custom_PropDeveloperConsoleVisible(int) {}

bool Debug_Get_Custom_PropIsDebugBuild()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->isDebugBuild;
}

void Debug_OpenConsoleFile()
{
    if (GetConsoleLogPath().empty())
        ErrorString("Opening Console File is not supported on this platform.");
}

const InternalCallEntry kDebugInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Debug::Internal_Log", Debug_Internal_Log),
    NORVA_BINDING("NorvaEngine.Debug::Internal_LogException", Debug_Internal_LogException),
    NORVA_BINDING("NorvaEngine.Debug::INTERNAL_CALL_DrawLine", Debug_INTERNAL_CALL_DrawLine),
    NORVA_BINDING("NorvaEngine.Debug::Break", Debug_Break),
    NORVA_BINDING("NorvaEngine.Debug::DebugBreak", Debug_DebugBreak),
    NORVA_BINDING("NorvaEngine.Debug::ClearDeveloperConsole", Debug_ClearDeveloperConsole),
    NORVA_BINDING("NorvaEngine.Debug::get_developerConsoleVisible", Debug_Get_Custom_PropDeveloperConsoleVisible),
    NORVA_BINDING("NorvaEngine.Debug::set_developerConsoleVisible", Debug_Set_Custom_PropDeveloperConsoleVisible),
    NORVA_BINDING("NorvaEngine.Debug::get_isDebugBuild", Debug_Get_Custom_PropIsDebugBuild),
    NORVA_BINDING("NorvaEngine.Debug::OpenConsoleFile", Debug_OpenConsoleFile),
};

const ModuleDescription kDebugBindingsModule = {
    .name = "debugbindings",
    .internalCalls = kDebugInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsDebug, kDebugBindingsModule)
