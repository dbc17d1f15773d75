// Start and end of the embedded script runtime: the root domain, the internal
// calls, and the assembly folders the platform-assembly check reads.
#pragma once

#include <string>
#include <vector>

// Once per process, before the first data file is read. False: the runtime did
// not start (the caller ends the process).
bool InitializeScriptRuntime(const std::vector<std::string>& assemblyFolders, const std::string& configFolder);
// Once, at player shutdown.
void CleanupScriptRuntime();

// The assembly folders given at start; empty before start and after cleanup.
const std::vector<std::string>& GetPlatformAssemblyPaths();

// Internal calls that create managed objects must be registered raw
// (mono_dangerous_add_raw_internal_call): this runtime runs the others in a state
// in which entering the collector aborts the process.
