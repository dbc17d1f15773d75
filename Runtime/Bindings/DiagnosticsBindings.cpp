// Internal calls of the managed NorvaLogWriter, CrashReport and Reproduction:
// console writes to the engine's console output, the crash reports earlier runs
// left in the caches folder's "CrashReports", and the development-only capture
// this player refuses.
//
// A report file holds the line "NORVA-CRASH 1", then the crash time as whole
// seconds since 1970-01-01 UTC on a line of its own, then the report's text to
// the end of the file. The file's name is the report's identifier.
#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include <mono/metadata/object.h>

namespace
{
const char kReportHeader[] = "NORVA-CRASH 1\n";

std::string CrashReportFolder() { return GetUserCachesDirectory() + "/CrashReports"; }

// Identifiers are plain file names: a script can not reach outside the folder.
bool IsReportName(const std::string& id)
{
    return !id.empty() && id != "." && id != ".." && id.find('/') == std::string::npos && id.find('\0') == std::string::npos;
}

bool ParseReport(const std::string& contents, double& seconds, std::string& text)
{
    const size_t header = sizeof(kReportHeader) - 1;
    if (contents.compare(0, header, kReportHeader) != 0)
        return false;
    const size_t lineEnd = contents.find('\n', header);
    if (lineEnd == std::string::npos || lineEnd == header)
        return false;
    const std::string number = contents.substr(header, lineEnd - header);
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(number.c_str(), &end, 10);
    if (errno != 0 || end != number.c_str() + number.size())
        return false;
    seconds = static_cast<double>(value);
    text = contents.substr(lineEnd + 1);
    return true;
}

void NorvaLogWriter_WriteStringToNorvaLog(ICallString text)
{
    if (text.str == nullptr)
        return;
    PrintConsole("%s", text.ToStdString().c_str());
}

ScriptingArrayPtr CrashReport_GetReports()
{
    std::set<std::string> paths;
    ListDirectory(CrashReportFolder(), paths);
    std::set<std::string> names;
    for (const std::string& path : paths)
        if (IsFileCreated(path))
            names.insert(path.substr(path.rfind('/') + 1));
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().string, sizeof(ScriptingStringPtr), int(names.size()));
    int index = 0;
    for (const std::string& name : names)
        SetScriptingArrayElementObject(array, index++, reinterpret_cast<ScriptingObjectPtr>(CreateScriptingString(name.c_str())));
    return array;
}

// A report that can not be read leaves both outputs as they are.
void CrashReport_GetReportData(ICallString id, double* seconds, ScriptingStringPtr* text)
{
    const std::string name = id.ToStdString();
    std::string contents;
    double parsedSeconds = 0.0;
    std::string parsedText;
    if (!IsReportName(name) || !ReadWholeFileToString(contents, CrashReportFolder() + "/" + name) ||
        !ParseReport(contents, parsedSeconds, parsedText))
    {
        PrintConsole("CrashReporter: failed to init crash report\n");
        return;
    }
    *seconds = parsedSeconds;
    mono_gc_wbarrier_generic_store(text, reinterpret_cast<MonoObject*>(CreateScriptingStringFromStdString(parsedText)));
}

bool CrashReport_RemoveReport(ICallString id)
{
    const std::string name = id.ToStdString();
    const std::string path = CrashReportFolder() + "/" + name;
    return IsReportName(name) && IsFileCreated(path) && DeleteFileOrDirectory(path);
}

void Reproduction_CaptureScreenshot() { RaiseNorvaException("This method only works with internal development builds."); }

const InternalCallEntry kDiagnosticsInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.NorvaLogWriter::WriteStringToNorvaLog", NorvaLogWriter_WriteStringToNorvaLog),
    NORVA_BINDING("NorvaEngine.CrashReport::GetReports", CrashReport_GetReports),
    NORVA_BINDING("NorvaEngine.CrashReport::GetReportData", CrashReport_GetReportData),
    NORVA_BINDING("NorvaEngine.CrashReport::RemoveReport", CrashReport_RemoveReport),
    NORVA_BINDING("NorvaEngineInternal.Reproduction::CaptureScreenshot", Reproduction_CaptureScreenshot),
};

const ModuleDescription kDiagnosticsBindingsModule = {
    .name = "diagnosticsbindings",
    .internalCalls = kDiagnosticsInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsDiagnostics, kDiagnosticsBindingsModule)
