// The one script runtime of the host tests: a data folder with the test
// assemblies, the runtime started through the host, the manager loaded, and a
// capture of everything logged or printed.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Core/Scripting/ScriptingTypes.h"
#include "tests/Support/LogCapture.h"

// Assembly names of the test manager, in index order.
extern const char* const kHostAssemblyNames[6];
enum
{
    kHostEngineIndex = 0,
    kHostScriptsIndex = 2,
    kHostMissingIndex = 3,
    kHostCorruptIndex = 4,
    kHostOutsideIndex = 5,
};

// Everything logged or printed while the runtime is up.
LogCapture& HostLog();
// HostLog's console with each entry on one line, its location included.
std::string HostConsole();
int CountHostConsole(const std::string& text);

std::string HostDataFolder();
MonoManager& HostManager();
// What the first load of the manager printed and logged.
const std::string& HostLoadConsole();
// What the runtime's start printed.
const std::string& HostStartConsole();

ScriptingClassPtr HostScriptClass(const char* name); // namespace "HostTests"
ScriptingClassPtr HostEngineClass(const char* name); // namespace "NorvaEngine"
ScriptingMethod HostMethod(ScriptingClassPtr klass, const char* name, int parameterCount = -1);
// The line of the marked throw statement in the scripts' source.
int HostThrowSiteLine();
std::string HostThrowerSourcePath();
// How often the engine's exception catcher is subscribed in the scripts' domain.
int HostCatcherSubscriptions();
// Reads a static int field of a managed class.
int ReadStaticInt(ScriptingClassPtr klass, const char* field);
