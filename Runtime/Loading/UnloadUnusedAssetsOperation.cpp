// The unload-unused-assets operation.
#include "Runtime/Loading/UnloadUnusedAssetsOperation.h"

#include "Runtime/Loading/PreloadManager.h"

namespace
{
UnusedAssetCollection g_Collection = nullptr;
}

void SetUnusedAssetCollection(UnusedAssetCollection collection)
{
    g_Collection = collection;
}

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Create()
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation();
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    if (g_Collection != nullptr)
        g_Collection();
    MarkDone();
}
