// Records the allocation trace of one 10,000-object level load through the
// preload thread (NORVA_ALLOC_TRACE builds; tools/record_alloc_traces.sh runs it).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "bench/Loading/SampleLevel.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/internal/AllocationTraceRecorder.h"
#include "Runtime/Loading/PreloadLevelOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tests/Support/PersistentFiles.h"
#include "tools/DataWriter/DataWriter.h"

// Writes a sample level into a temporary folder, restarts the recorder, then loads and unloads the
// level through the preload manager. The data is written before the restart and the folder removed
// after the unload. The exit code is 0 only when the level loaded in full.
int main()
{
    const int kObjectCount = 10000;
    ThreadInitializeMemory();
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char folder[] = "/tmp/norva_level_trace_XXXXXX";
    if (mkdtemp(folder) == nullptr || !InitializeDataWriterEngine())
        return 1;
    const std::string description = SampleLevelDescription(kObjectCount);
    std::string error;
    if (!WriteDataFolder(description, folder, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    SetBaseDirectory(folder);

    AllocationTraceRecorder::Restart();
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("level0", "sharedassets1.assets", 1, kLoadLevelAdditive, true);
    GetPreloadManager().UpdatePreloading();
    // Taken before the operation is released and the objects are unloaded, as neither can be asked
    // afterwards.
    const bool loaded = operation->IsDone() && GetLoadedObjectCount() >= size_t(kObjectCount);
    operation->Release();
    GetPreloadManager().UpdateStep(false);
    UnloadFileObjects();

    // With an error code, remove_all reports a failed removal without throwing, and the exit code
    // still depends on the load alone.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!loaded)
    {
        std::fprintf(stderr, "the level did not load\n");
        return 1;
    }
    return 0;
}
