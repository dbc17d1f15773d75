// Download waits polled through the delayed call manager, and the slot through
// which coroutines reach asynchronous operations.
#include "Runtime/Mono/CoroutineWaits.h"

#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/DelayedCallManager.h"

namespace
{
struct DownloadWait
{
    WaitableDownload* download;
    CoroutineContinueCallback* callback;
    void* userData;
    CoroutineCleanupCallback* cleanup;
};

// Resume in the frame's dynamic pass, not before the next frame.
const int kDownloadPollMode = kRunDynamicFrameRate | kWaitForNextFrame;

int MatchWait(void* userData, void* wait) { return userData == wait; }

void EndDownloadWait(void* userData)
{
    DownloadWait* wait = static_cast<DownloadWait*>(userData);
    if (wait->cleanup != nullptr)
        wait->cleanup(wait->userData);
    wait->download->Release();
    delete wait;
}
}

NORVA_DEFINE_HOOK_SLOT(AsyncOperationServicesSlot, AsyncOperationServices, "AsyncOperationServices", "loading")

void WaitForWWW(WaitableDownload* download, CoroutineContinueCallback* callback, Object* owner, void* userData,
                CoroutineCleanupCallback* cleanup)
{
    DelayedCallManager* calls = static_cast<DelayedCallManager*>(GetManagerFromContext(kDelayedCallManager));
    if (download == nullptr || calls == nullptr)
    {
        if (cleanup != nullptr)
            cleanup(userData);
        return;
    }
    download->Retain();
    DownloadWait* wait = new DownloadWait{download, callback, userData, cleanup};
    calls->CallDelayed(&PollDownloadWait, owner, 0.0f, wait, -1.0f, &EndDownloadWait, kDownloadPollMode);
}

void PollDownloadWait(Object* owner, void* userData)
{
    DownloadWait* wait = static_cast<DownloadWait*>(userData);
    if (!wait->download->IsDone())
        return;
    // Stop polling first, keeping the caller's clean-up for after its callback:
    // the callback may stop coroutines or destroy the owner.
    CoroutineContinueCallback* callback = wait->callback;
    CoroutineCleanupCallback* cleanup = wait->cleanup;
    void* callerData = wait->userData;
    wait->cleanup = nullptr;
    if (DelayedCallManager* calls = static_cast<DelayedCallManager*>(GetManagerFromContext(kDelayedCallManager)))
        calls->CancelCallDelayed(owner, &PollDownloadWait, &MatchWait, wait);
    if (callback != nullptr)
        callback(owner, callerData);
    if (cleanup != nullptr)
        cleanup(callerData);
}
