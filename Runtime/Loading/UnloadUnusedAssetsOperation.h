// The unload-unused-assets operation: runs the unused-asset collection, script
// heap included, on the main thread between background loads.
#pragma once

#include "Runtime/Loading/AsyncOperation.h"

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    // Queued on the preload manager; the caller keeps the returned reference.
    static UnloadUnusedAssetsOperation* Create();

    void Perform() override {}
    bool NeedsMainThreadIntegration() override { return true; }
    void IntegrateMainThread() override;
};
