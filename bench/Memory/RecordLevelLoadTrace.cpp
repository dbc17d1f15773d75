// Records the allocation trace of one 10,000-object level load through the
// preload thread (NORVA_ALLOC_TRACE builds; tools/record_alloc_traces.sh runs it).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/internal/AllocationTraceRecorder.h"
#include "Runtime/Loading/PreloadLevelOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tests/Support/PersistentFiles.h"
#include "tools/DataWriter/DataWriter.h"

int main()
{
    const int kObjectCount = 10000;
    ThreadInitializeMemory();
    char folder[] = "/tmp/norva_level_trace_XXXXXX";
    if (mkdtemp(folder) == nullptr || !InitializeDataWriterEngine())
        return 1;
    // The same level as the level-load benchmark's.
    std::string description = "file sharedassets1.assets\nobject 1 PreloadData\nstring \"\"\ncount 0\nfile level0\n";
    for (int i = 1; i <= kObjectCount; ++i)
    {
        description += "object " + std::to_string(i) + " SampleAsset\nstring \"object" + std::to_string(i) + "\"\nint " +
                       std::to_string(i) + "\nfloat 1\nbool 1\nalign\npptr level0 " + std::to_string(i % kObjectCount + 1) +
                       "\ncount 0\nstring \"\"\n";
    }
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
    const bool loaded = operation->IsDone() && GetLoadedObjectCount() >= size_t(kObjectCount);
    operation->Release();
    GetPreloadManager().UpdateStep(false);
    UnloadFileObjects();

    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!loaded)
    {
        std::fprintf(stderr, "the level did not load\n");
        return 1;
    }
    return 0;
}
