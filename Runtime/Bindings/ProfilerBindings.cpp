// Internal calls of the managed Profiler: this build has no profiler, so the
// switches log that and stay off; only the memory totals answer.
#include <algorithm>
#include <cstdint>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
// Every managed Profiler call lands in one of the small functions here, and they keep no state
// between them. Turning a switch on only writes an error line, so the matching getter still
// answers false or null afterwards. The three totals at the end are the exception: they read the
// memory manager on each call and pass through ToCount, which fits a size_t into the 32 bits the
// managed side takes. The table pairs each managed name with its function, and the module hands
// that table over for registration.
const char kNotSupported[] = "Profiler is not supported in this build";

bool Profiler_get_supported() { return false; }
ScriptingStringPtr Profiler_get_logFile() { return nullptr; }
void Profiler_set_logFile(ICallString) { ErrorString(kNotSupported); }
bool Profiler_get_enableBinaryLog() { return false; }
void Profiler_set_enableBinaryLog(bool) { ErrorString(kNotSupported); }
bool Profiler_get_enabled() { return false; }
void Profiler_set_enabled(bool) { ErrorString(kNotSupported); }
void Profiler_AddFramesFromFile(ICallString) {}
// Unlike the switches, the sample calls log nothing, so a script that brackets its per-frame work
// with them does not fill the log.
void Profiler_BeginSample(ICallString, ScriptingObjectPtr) {}
void Profiler_BeginSampleOnly(ICallString) {}
void Profiler_EndSample() {}
// A constant zero here means "not measured", not an empty heap.
uint32_t Profiler_get_usedHeapSize() { return 0; }
int Profiler_GetRuntimeMemorySize(ScriptingObjectPtr) { return 0; }
uint32_t Profiler_GetMonoHeapSize() { return 0; }
uint32_t Profiler_GetMonoUsedSize() { return 0; }

// The managed totals are 32-bit counts.
uint32_t ToCount(size_t bytes) { return static_cast<uint32_t>(std::min<size_t>(bytes, UINT32_MAX)); }

// A total above 32 bits sticks at the top instead of wrapping: 5 GiB comes back as 4294967295,
// where a plain cast would give 1073741824.
uint32_t Profiler_GetTotalAllocatedMemory() { return ToCount(GetMemoryManager().GetTotalAllocatedMemory()); }
uint32_t Profiler_GetTotalReservedMemory() { return ToCount(GetMemoryManager().GetTotalReservedMemory()); }
// The difference is taken at full size_t width and only the result is clamped. With 6 GiB reserved
// and 5 GiB allocated this gives 1073741824; subtracting the two clamped totals would give 0.
uint32_t Profiler_GetTotalUnusedReservedMemory()
{
    MemoryManager& manager = GetMemoryManager();
    const size_t reserved = manager.GetTotalReservedMemory();
    const size_t allocated = manager.GetTotalAllocatedMemory();
    // The totals come from two separate reads and are unsigned. If allocated were the larger, say
    // 120 against 100, a bare subtraction would wrap and be clamped to 4294967295, so that case
    // answers 0.
    return ToCount(reserved > allocated ? reserved - allocated : 0);
}

// The functions have internal linkage, so nothing outside this source can name them; a new one
// needs an entry here to be reached.
const InternalCallEntry kProfilerInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Profiler::get_supported", Profiler_get_supported),
    NORVA_BINDING("NorvaEngine.Profiler::get_logFile", Profiler_get_logFile),
    NORVA_BINDING("NorvaEngine.Profiler::set_logFile", Profiler_set_logFile),
    NORVA_BINDING("NorvaEngine.Profiler::get_enableBinaryLog", Profiler_get_enableBinaryLog),
    NORVA_BINDING("NorvaEngine.Profiler::set_enableBinaryLog", Profiler_set_enableBinaryLog),
    NORVA_BINDING("NorvaEngine.Profiler::get_enabled", Profiler_get_enabled),
    NORVA_BINDING("NorvaEngine.Profiler::set_enabled", Profiler_set_enabled),
    NORVA_BINDING("NorvaEngine.Profiler::AddFramesFromFile", Profiler_AddFramesFromFile),
    NORVA_BINDING("NorvaEngine.Profiler::BeginSample", Profiler_BeginSample),
    NORVA_BINDING("NorvaEngine.Profiler::BeginSampleOnly", Profiler_BeginSampleOnly),
    NORVA_BINDING("NorvaEngine.Profiler::EndSample", Profiler_EndSample),
    NORVA_BINDING("NorvaEngine.Profiler::get_usedHeapSize", Profiler_get_usedHeapSize),
    NORVA_BINDING("NorvaEngine.Profiler::GetRuntimeMemorySize", Profiler_GetRuntimeMemorySize),
    NORVA_BINDING("NorvaEngine.Profiler::GetMonoHeapSize", Profiler_GetMonoHeapSize),
    NORVA_BINDING("NorvaEngine.Profiler::GetMonoUsedSize", Profiler_GetMonoUsedSize),
    NORVA_BINDING("NorvaEngine.Profiler::GetTotalAllocatedMemory", Profiler_GetTotalAllocatedMemory),
    NORVA_BINDING("NorvaEngine.Profiler::GetTotalReservedMemory", Profiler_GetTotalReservedMemory),
    NORVA_BINDING("NorvaEngine.Profiler::GetTotalUnusedReservedMemory", Profiler_GetTotalUnusedReservedMemory),
};

const ModuleDescription kProfilerBindingsModule = {
    .name = "profilerbindings",
    .internalCalls = kProfilerInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsProfiler, kProfilerBindingsModule)
