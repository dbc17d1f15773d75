// What a coroutine can wait on besides time and other coroutines: asynchronous
// operations of the loading module (reached through a hook slot, since that
// module builds on this one) and downloads, polled once per frame.
#pragma once

#include "Runtime/Objects/ModuleRegistry.h"

class Object;

typedef void CoroutineContinueCallback(Object* owner, void* userData);
typedef void CoroutineCleanupCallback(void* userData);

// Provider "loading": the calls a coroutine makes on a native asynchronous operation.
struct AsyncOperationServices
{
    bool (*isDone)(void* operation) = nullptr;
    bool (*hasCoroutineCallback)(void* operation) = nullptr;
    // The operation calls callback(owner, userData) once when it completes, then
    // cleanup(userData); nulls clear what is stored without calling anything.
    void (*setCoroutineCallback)(void* operation, CoroutineContinueCallback* callback, Object* owner, void* userData,
                                 CoroutineCleanupCallback* cleanup) = nullptr;
    void (*retain)(void* operation) = nullptr;
    void (*release)(void* operation) = nullptr;
};

HookSlot<AsyncOperationServices>& AsyncOperationServicesSlot();

// A download a coroutine can wait on; reference counted by its owner module.
class WaitableDownload
{
public:
    virtual void Retain() = 0;
    virtual void Release() = 0;
    virtual bool IsDone() = 0;

protected:
    virtual ~WaitableDownload() = default;
};

// Retains the download and polls it at every frame pass of the owner; once it is
// done, calls callback(owner, userData) and stops polling. The poll's clean-up
// runs cleanup(userData) and releases the download, also when the poll is
// cancelled or its owner is destroyed first.
void WaitForWWW(WaitableDownload* download, CoroutineContinueCallback* callback, Object* owner, void* userData,
                CoroutineCleanupCallback* cleanup);
// The poll's delayed call: stopping all coroutines cancels it with their continuations.
void PollDownloadWait(Object* owner, void* wait);
