// The unload-unused-assets operation.
#include "Runtime/Loading/UnloadUnusedAssetsOperation.h"

#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Scene/UnloadUnusedAssets.h"

// Queues an operation whose work happens wholly in main-thread integration, since its background
// step does nothing.
UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Create()
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation();
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    UnloadUnusedAssetsImmediate(true);
    // Set last, so that done means the collection has finished.
    MarkDone();
}
