// Start and end of the embedded script runtime: the root domain, the internal
// calls, and the assembly folders the platform-assembly check reads.
#pragma once

#include <string>
#include <vector>

// Once per process, before the first data file is read; enters every registered
// module's internal calls. False: the runtime did not start, or a hook slot that
// the running script runtime fills is empty (the caller ends the process).
bool InitializeScriptRuntime(const std::vector<std::string>& assemblyFolders, const std::string& configFolder);
// Once, at player shutdown.
void CleanupScriptRuntime();
// A full collection of the script heap; nothing while no runtime runs.
void CollectScriptHeap();

// The assembly folders given at start; empty before start and after cleanup.
const std::vector<std::string>& GetPlatformAssemblyPaths();

// Enters the internal-call table of every registered module: an entry that
// allocates as a raw internal call, the others as ordinary ones.
void RegisterModuleInternalCalls();

// Internal calls that create managed objects must be registered raw
// (mono_dangerous_add_raw_internal_call): this runtime runs the others in a state
// in which entering the collector aborts the process.
