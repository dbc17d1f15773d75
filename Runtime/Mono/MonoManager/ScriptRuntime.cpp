// Start and end of the embedded Mono runtime.
#include "Runtime/Mono/MonoManager/ScriptRuntime.h"

#include <cstdlib>

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/threads.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Objects/ObjectModelServices.h"

// Part of the runtime's embedding interface without a public header in this build.
extern "C"
{
    void mono_set_defaults(int verboseLevel, uint32_t optimizations);
    int mono_parse_default_optimizations(const char* text);
    void* mono_threads_enter_gc_unsafe_region(void** stackData);
    void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackData);
}

namespace
{
// The runtime's root domain version: the class library this runtime ships.
const char kRuntimeVersion[] = "v4.0.30319";

std::vector<std::string>* gPlatformAssemblyPaths = nullptr;
bool gRuntimeEnded = false;
}

void RegisterModuleInternalCalls()
{
    for (const ModuleDescription* module : GetRegisteredModules())
    {
        for (const InternalCallEntry& call : module->internalCalls)
        {
            // This runtime lets only raw internal calls create managed objects.
            if (call.allocates)
                mono_dangerous_add_raw_internal_call(call.name, call.function);
            else
                mono_add_internal_call(call.name, call.function);
        }
    }
}

const std::vector<std::string>& GetPlatformAssemblyPaths()
{
    static const std::vector<std::string> kNone;
    return gPlatformAssemblyPaths != nullptr ? *gPlatformAssemblyPaths : kNone;
}

// The runtime leaves the thread it starts on collector-safe, a state that several of its
// calls (class, method and array lookups among them) do not leave by themselves: they abort
// the runtime when the lock they take is contended. The main thread runs in the unsafe state
// from here on, where every call is allowed; the collector stops it by signal as any other.
// Entering copies no stack, but the address sanitizer must not see the runtime's bookkeeping.
__attribute__((noinline, no_sanitize("address"))) static void LeaveCollectorSafeStateForGood()
{
    void* stackData = nullptr;
    mono_threads_enter_gc_unsafe_region(&stackData);
}

bool InitializeScriptRuntime(const std::vector<std::string>& assemblyFolders, const std::string& configFolder)
{
    // The collector marks on the thread that collects. Helper markers (one per core by
    // default) cost more to wake and stop than they save on a script heap of a few
    // megabytes, and large arrays made every frame collect often. An environment that
    // names its own count keeps it; the collector reads it when the runtime starts.
    setenv("GC_MARKERS", "1", 0);
    // A fresh runtime's heap is about 2 MB, so every array larger than a third of it
    // (a mesh's vertices, a texture's texels) forced a full collection when a script asked
    // for it. The heap starts at 16 MB instead; it is reserved, and pages count only once
    // used. An environment that names its own initial size keeps it.
    setenv("GC_INITIAL_HEAP_SIZE", "16777216", 0);
    gPlatformAssemblyPaths = new std::vector<std::string>();

    for (size_t i = 0; i < assemblyFolders.size(); ++i)
        PrintConsole("Mono path[%d] = '%s'\n", static_cast<int>(i), assemblyFolders[i].c_str());
    PrintConsole("Mono config path = '%s'\n", configFolder.c_str());

    // The data folder carries only the game's assemblies; the class library and the
    // runtime's configuration stay where the installed runtime keeps them.
    // (Null keeps the runtime's own default; the strings are copied before they are replaced.)
    const char* root = mono_assembly_getrootdir();
    const char* config = mono_get_config_dir();
    const std::string runtimeRoot = root != nullptr ? root : "";
    const std::string runtimeConfig = config != nullptr ? config : "";
    mono_set_dirs(root != nullptr ? runtimeRoot.c_str() : nullptr, config != nullptr ? runtimeConfig.c_str() : nullptr);

    std::string searchPath;
    for (size_t i = 0; i < assemblyFolders.size(); ++i)
    {
        if (i != 0)
            searchPath += ':';
        searchPath += assemblyFolders[i];
    }
    mono_set_assemblies_path(searchPath.c_str());
    *gPlatformAssemblyPaths = assemblyFolders;

    mono_config_parse(nullptr);
    mono_set_defaults(0, static_cast<uint32_t>(mono_parse_default_optimizations(nullptr)));
    // Source files and lines in managed stack traces come from the debug symbols.
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);

    MonoDomain* domain = mono_jit_init_version("Norva Root Domain", kRuntimeVersion);
    if (domain == nullptr)
        return false;
    // Without a configuration file of its own the class library's configuration
    // system fails to start, and with it every web request of a script (the runtime's
    // machine configuration serves; the file itself need not exist).
    if (!configFolder.empty())
        mono_domain_set_config(domain, configFolder.c_str(), (configFolder + "/Norva.config").c_str());
    mono_thread_set_main(mono_thread_current());
    LeaveCollectorSafeStateForGood();

    InstallScriptingWrapperServices(true);
    RegisterModuleInternalCalls();
    return CheckHookSlots(kHookFilledAtScriptRuntimeStart);
}

// Native code runs in the runtime's collector-safe state, from which this one
// call does not switch by itself. The runtime copies this frame's stack while
// switching, which the address sanitizer would take for an overflow.
__attribute__((noinline, no_sanitize("address"))) void CollectScriptHeap()
{
    if (mono_get_root_domain() == nullptr || gRuntimeEnded)
        return;
    void* stackData = nullptr;
    void* cookie = mono_threads_enter_gc_unsafe_region(&stackData);
    mono_gc_collect(mono_gc_max_generation());
    mono_threads_exit_gc_unsafe_region(cookie, &stackData);
}

namespace
{
// What the collector finds unreachable is finalized now, while the engine can
// still take back what those wrappers hold: the runtime is not torn down below,
// so these finalizers would not run at all.
void FinalizeUnreachableScriptObjects()
{
    if (mono_get_root_domain() == nullptr || gRuntimeEnded)
        return;
    CollectScriptHeap();
    MonoClass* gc = mono_class_from_name(mono_get_corlib(), "System", "GC");
    MonoMethod* wait = gc != nullptr ? mono_class_get_method_from_name(gc, "WaitForPendingFinalizers", 0) : nullptr;
    if (wait == nullptr)
        return;
    MonoObject* exception = nullptr;
    mono_runtime_invoke(wait, nullptr, nullptr, &exception);
}
}

void CleanupScriptRuntime()
{
    FinalizeUnreachableScriptObjects();
    // The finalizer thread may still be in a finalizer after the wait above; what
    // it runs from now on must not reach the engine that is being taken down.
    GetFinalizerCallGate().Close();
    SetLogPreprocessCallback(nullptr);
    // Objects that outlive the runtime must not reach into it when they are destroyed.
    InstallScriptingWrapperServices(false);
    // The runtime is told it ends, but not torn down: the Boehm-collector build's
    // own clean-up (mono_jit_cleanup) waits two seconds for its finalizer thread,
    // which never reports itself joinable, on every exit. Its memory goes with
    // the process; no engine object refers into it any more.
    mono_runtime_set_shutting_down();
    gRuntimeEnded = true;
    delete gPlatformAssemblyPaths;
    gPlatformAssemblyPaths = nullptr;
}
