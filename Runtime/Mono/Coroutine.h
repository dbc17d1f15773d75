// Coroutine: the native record of a running coroutine of a script component, the
// steps that advance its enumerator, and the scheduling of the next step by
// the yielded value through the delayed call manager.
#pragma once

#include <cstdint>
#include "Runtime/Core/Scripting/ScriptingTypes.h"

class MonoBehaviour;
class Object;

// A link of a script component's list of active coroutines; a list head points
// to itself when empty, a record not in a list has null links.
struct CoroutineListNode
{
    CoroutineListNode* prev = nullptr;
    CoroutineListNode* next = nullptr;

    bool IsInList() const { return next != nullptr; }
    void Unlink()
    {
        if (next == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }
    void InsertBefore(CoroutineListNode& head)
    {
        prev = head.prev;
        next = &head;
        head.prev->next = this;
        head.prev = this;
    }
};

class Coroutine : public CoroutineListNode
{
public:
    ScriptingObjectPtr m_CoroutineEnumerator = nullptr;
    ScriptingGCHandle m_CoroutineEnumeratorGCHandle = 0;
    ScriptingMethod m_CoroutineMethod; // null for coroutines started from an enumerator
    ScriptingMethod m_MoveNext;
    ScriptingMethod m_Current;
    MonoBehaviour* m_Behaviour = nullptr; // cleared when stopped
    int m_RefCount = 1;
    bool m_IsReferencedByMono = false;
    bool m_DoneRunning = false;
    Coroutine* m_ContinueWhenFinished = nullptr;
    Coroutine* m_WaitingFor = nullptr;
    void* m_AsyncOperation = nullptr; // retained while this one waits for it

    // One step: MoveNext, then scheduling by the yielded value.
    static void Run(Coroutine* coroutine);
    void ProcessCurrent();
    void HandleYieldedValue(ScriptingObjectPtr value);
    // Installs the resumption on a pending operation; false when the coroutine
    // should go on next frame instead (none, done, or already awaited).
    bool WaitForOperation(void* operation);
    // Drops one reference; the last one ends the coroutine (and frees the record
    // unless a managed handle still points at it).
    static void Release(void* userData);
    // Takes the record off its owner and drops what keeps it waiting.
    void Detach();
    // The managed handle was collected.
    static void ReleaseManagedReference(Coroutine* coroutine);
    // The delayed-call callback of every continuation.
    static void ContinueCoroutine(Object* object, void* userData);
    // An awaited asynchronous operation completed: drops it, then continues.
    static void ContinueAfterOperation(Object* object, void* userData);
    // Runs the releases that the collector's thread queued for the main thread.
    static void ProcessPendingManagedReleases();
    // Finalizer side: queues the release of a handle's record (any thread).
    static void QueueManagedRelease(Coroutine* coroutine);

    const char* GetMethodName() const;
    void Retain() { ++m_RefCount; }

private:
    static void Delete(Coroutine* coroutine);
};

// The managed handle of a record (referenced-by-managed set), or null for null.
ScriptingObjectPtr WrapCoroutine(Coroutine* coroutine);
// The record behind a managed handle; null for null or a cleared handle.
Coroutine* GetCoroutineFromHandle(ScriptingObjectPtr handle);
