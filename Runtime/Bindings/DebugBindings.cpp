// Internal calls of the managed Debug: script messages and exceptions to the log
// reporter with the script's stack trace; drawing and console calls are inert.
#include <string>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"

namespace
{
// Where script log entries say they come from.
const char kScriptLogFile[] = "artifacts/iPhonePlayer-armv7Generated/NorvaEngineDebug";
const int kScriptLogLine = 56;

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

void Debug_Internal_Log(int level, ICallString message, ScriptingObjectPtr context)
{
    const std::string text = message.ToUTF8();
    std::string stackTrace;
    std::string stripped;
    ExtractScriptStackTrace(stackTrace, stripped);
    // The traces are known here, so the entry goes straight to the dispatcher.
    DispatchLogEntry(text.c_str(), stripped.c_str(), stackTrace.c_str(), 0, kScriptLogFile, kScriptLogLine, ModeForLevel(level),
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
