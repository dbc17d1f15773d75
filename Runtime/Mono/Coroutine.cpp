// Coroutines: records, steps, scheduling by the yielded value, stopping, and the
// release of records whose managed handle was collected.
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/NativeWrapper.h"

#include <atomic>
#include <cstring>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/CoroutineWaits.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/DelayedCallManager.h"

namespace
{
// Resume at the next frame's per-frame pass.
const int kNextFrameMode = kRunDynamicFrameRate | kWaitForNextFrame;

DelayedCallManager* FindDelayedCallManager()
{
    // The result is null when the context holds no such manager, so each caller tests it before
    // use.
    return static_cast<DelayedCallManager*>(GetManagerFromContext(kDelayedCallManager));
}

const CommonScriptingClasses* CommonClasses()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// The handle's first field holds the record's address. Its offset is taken on
// the main thread when the first handle is made; the finalizer thread reads it.
std::atomic<int> gHandleFieldOffset{-1};

// Gives the address of the record pointer inside a handle: with an offset of 16 it is the handle's
// address plus 16 bytes. The result is null for a null handle, and also while the offset is still
// -1 because no handle was made yet.
void** HandlePointerField(ScriptingObjectPtr handle)
{
    const int offset = gHandleFieldOffset.load();
    if (handle == nullptr || offset < 0)
        return nullptr;
    return reinterpret_cast<void**>(reinterpret_cast<char*>(handle) + offset);
}

void TakeHandleFieldOffset(ScriptingClassPtr coroutineClass)
{
    if (gHandleFieldOffset.load() >= 0)
        return;
    // A class without this field leaves the offset at -1, and WrapCoroutine then returns null
    // instead of a handle with no record behind it.
    if (ScriptingFieldPtr field = GetScriptingClassField(coroutineClass, "m_Ptr"))
        gHandleFieldOffset.store(GetScriptingFieldOffset(field));
}

bool ClassIsOrDerives(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    // A null base means the class is not known; testing it first keeps an unknown class from
    // matching anything.
    return base != nullptr && klass != nullptr && (klass == base || ScriptingClassIsSubclassOf(klass, base));
}

// Queues the continuation; the queued call holds one reference.
void QueueContinuation(Coroutine* coroutine, float time, int mode)
{
    DelayedCallManager* calls = FindDelayedCallManager();
    // Returning before Retain means nothing keeps the coroutine going: once the callers up the
    // stack drop their references, the count reaches zero and the coroutine ends.
    if (calls == nullptr)
        return;
    coroutine->Retain();
    calls->CallDelayed(&Coroutine::ContinueCoroutine, coroutine->m_Behaviour, time, coroutine, 0.0f, &Coroutine::Release, mode);
}

// Drops the record's reference to the operation it waited for.
void ReleaseHeldOperation(Coroutine* coroutine, bool clearCallback)
{
    void* operation = coroutine->m_AsyncOperation;
    if (operation == nullptr)
        return;
    // The field is cleared before any call goes out, so a nested call for the same record finds
    // nothing and cannot release the operation twice.
    coroutine->m_AsyncOperation = nullptr;
    AsyncOperationServices& operations = AsyncOperationServicesSlot().Table();
    // Clearing stores nulls without running the old clean-up, so Coroutine::Release can ask for it
    // without being called again for the same reference.
    if (clearCallback && operations.setCoroutineCallback != nullptr)
        operations.setCoroutineCallback(operation, nullptr, nullptr, nullptr, nullptr);
    if (operations.release != nullptr)
        operations.release(operation);
}

// Matcher for cancelling queued continuations: userData is the record stored with the call, name
// the text searched for. Records started from a bare enumerator have no method and never match.
int MatchMethodName(void* userData, void* name)
{
    const Coroutine* coroutine = static_cast<const Coroutine*>(userData);
    return !coroutine->m_CoroutineMethod.IsNull() && std::strcmp(coroutine->GetMethodName(), static_cast<const char*>(name)) == 0;
}

int MatchEnumerator(void* userData, void* enumerator)
{
    return static_cast<const Coroutine*>(userData)->m_CoroutineEnumerator == enumerator;
}

int MatchRecord(void* userData, void* record) { return userData == record; }

Mutex& PendingReleaseMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}

// Lock PendingReleaseMutex before touching this list, since the finalizer thread appends to it
// while the main thread empties it.
std::vector<Coroutine*>& PendingReleases()
{
    static std::vector<Coroutine*> s_Pending;
    return s_Pending;
}
}

const char* Coroutine::GetMethodName() const
{
    return m_CoroutineMethod.IsNull() ? "" : GetScriptingMethodName(m_CoroutineMethod.method);
}

void Coroutine::Delete(Coroutine* coroutine)
{
    coroutine->Unlink();
    delete coroutine;
}

// Advances the enumerator by one step. The caller must own a reference for the whole call, because
// the step runs script code that can stop this very coroutine. A step that yields leads to
// ProcessCurrent, which arranges the next one; a step that finishes resumes the waiting coroutine,
// if there is one.
void Coroutine::Run(Coroutine* coroutine)
{
    coroutine->Retain();
    ScriptingInvocation invocation(coroutine->m_MoveNext);
    invocation.object = coroutine->m_CoroutineEnumerator;
    invocation.objectInstanceIDContextForException =
        coroutine->m_Behaviour != nullptr ? coroutine->m_Behaviour->GetInstanceID() : 0;
    ScriptingExceptionPtr exception = nullptr;
    const bool keepGoing = invocation.InvokeReturningBool(&exception);

    // Read before Release, which may free the record. A count of 1 means that only the reference
    // taken above was left, so Release ends the coroutine. In an undisturbed step it is 2: that
    // one and the caller's.
    const int count = coroutine->m_RefCount;
    Release(coroutine);
    if (count == 1)
        return; // stopped during the step: the record is gone
    // After an exception nothing is scheduled, so the coroutine ends when the caller drops its
    // reference. A coroutine waiting for it is then dropped by Release, not resumed.
    if (exception != nullptr)
        return;
    if (keepGoing)
    {
        // Detach clears the behaviour, so a coroutine stopped by its own step is not scheduled
        // again even though MoveNext returned true.
        if (coroutine->m_Behaviour != nullptr)
            coroutine->ProcessCurrent();
        return;
    }
    if (Coroutine* waiter = coroutine->m_ContinueWhenFinished)
    {
        // Both links are cut before the waiter runs. Its step may start a new wait and set
        // m_WaitingFor again, and a link left on this side would make Release drop the waiter's
        // reference a second time.
        waiter->m_WaitingFor = nullptr;
        coroutine->m_ContinueWhenFinished = nullptr;
        if (waiter->m_Behaviour != nullptr)
            Run(waiter);
        // Drops the reference taken when the wait began. If the waiter had a count of 1 and its
        // step queued a continuation, the count is 2 here and falls back to 1; if it finished, it
        // falls to 0 and the waiter ends in turn.
        Release(waiter);
    }
}

void Coroutine::ProcessCurrent()
{
    ScriptingInvocation invocation(m_Current);
    invocation.object = m_CoroutineEnumerator;
    invocation.objectInstanceIDContextForException = m_Behaviour != nullptr ? m_Behaviour->GetInstanceID() : 0;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr value = invocation.Invoke(&exception);
    // As with a failed MoveNext, nothing is queued and the coroutine ends with its last reference.
    if (exception != nullptr)
        return;
    if (value != nullptr)
        HandleYieldedValue(value);
    else
        QueueContinuation(this, 0.0f, kNextFrameMode);
}

// Chooses how to resume from the class of the yielded value, which must not be null. Branches that
// wait take a reference for whoever will resume the coroutine; a branch that returns without one
// lets it end. Values of other classes simply wait for the next frame.
void Coroutine::HandleYieldedValue(ScriptingObjectPtr value)
{
    const CommonScriptingClasses* common = CommonClasses();
    ScriptingClassPtr klass = GetScriptingObjectClass(value);
    if (common == nullptr)
    {
        QueueContinuation(this, 0.0f, kNextFrameMode);
        return;
    }
    if (ClassIsOrDerives(klass, common->waitForSeconds))
    {
        // The seconds are the instruction's first field.
        float seconds = 0.0f;
        // The offset counts from the start of the object. A yielded wait of 2 seconds queues a
        // delay of 2.0; if the field is not found, the delay stays 0 and the coroutine resumes
        // next frame.
        if (ScriptingFieldPtr field = GetScriptingClassField(common->waitForSeconds, "m_Seconds"))
            std::memcpy(&seconds, reinterpret_cast<const char*>(value) + GetScriptingFieldOffset(field), sizeof(float));
        QueueContinuation(this, seconds, kNextFrameMode);
        return;
    }
    // The null test matters because an unknown class on both sides would otherwise compare equal.
    if (klass == common->waitForFixedUpdate && klass != nullptr)
    {
        QueueContinuation(this, 0.0f, kRunFixedFrameRate);
        return;
    }
    if (klass == common->waitForEndOfFrame && klass != nullptr)
    {
        QueueContinuation(this, -1.0f, kEndOfFrame);
        return;
    }
    if (klass == common->coroutine && klass != nullptr)
    {
        // A handle without a record falls through the remaining tests to the next-frame
        // continuation at the end.
        Coroutine* other = GetCoroutineFromHandle(value);
        if (other != nullptr)
        {
            // Release sets this flag however the coroutine ended, so waiting for one that was
            // stopped or threw also goes on at once. The next step runs nested inside the current
            // one, with no frame in between.
            if (other->m_DoneRunning)
            {
                ContinueCoroutine(m_Behaviour, this);
                return;
            }
            // There is one slot for a waiter. If A already waits for C and B yields C too, B gets
            // no continuation and no new reference, so B ends here while A keeps waiting.
            if (other->m_ContinueWhenFinished != nullptr)
            {
                LogInfo(
                    "Another coroutine is already waiting for this coroutine!\n"
                    "Currently only one coroutine can wait for another coroutine!",
                    __LINE__, m_Behaviour != nullptr ? m_Behaviour->GetInstanceID() : 0);
                return;
            }
            // This reference stands for the wait itself. Exactly one place gives it back: Run when
            // the other coroutine finishes, Release when it ends otherwise, or Detach when this
            // one is stopped. The two links are set and cleared as a pair.
            Retain();
            other->m_ContinueWhenFinished = this;
            m_WaitingFor = other;
            return;
        }
    }
    if (klass == common->www && klass != nullptr)
    {
        // A disposed download never completes: the coroutine is dropped. The
        // field holds the download through its waitable base, its only base.
        if (void* download = GetWrapperNativePointer(value))
        {
            // Must come before WaitForWWW, which runs the clean-up immediately when it cannot
            // start polling; that Release needs a reference of its own to drop.
            Retain();
            WaitForWWW(static_cast<WaitableDownload*>(download), &ContinueCoroutine, m_Behaviour, this, &Release);
        }
        return;
    }
    if (ClassIsOrDerives(klass, common->asyncOperation) && WaitForOperation(GetWrapperNativePointer(value)))
        return;
    QueueContinuation(this, 0.0f, kNextFrameMode);
}

bool Coroutine::WaitForOperation(void* operation)
{
    AsyncOperationServices& operations = AsyncOperationServicesSlot().Table();
    // One entry stands for the whole table: a provider that sets setCoroutineCallback must also
    // supply isDone, hasCoroutineCallback and retain, which are called without a test.
    if (operation == nullptr || operations.setCoroutineCallback == nullptr)
        return false;
    if (operations.isDone(operation))
        return false;
    if (operations.hasCoroutineCallback(operation))
    {
        LogError(
            "This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can "
            "only be yielded once.",
            __LINE__);
        return false;
    }
    // This reference belongs to the operation, whose clean-up returns it through Release.
    Retain();
    operations.setCoroutineCallback(operation, &ContinueAfterOperation, m_Behaviour, this, &Release);
    // The new operation is retained before the old one is released, so the object survives if both
    // are the same. The old callback is left alone for the same reason: clearing it would wipe the
    // one just installed.
    operations.retain(operation);
    ReleaseHeldOperation(this, false);
    m_AsyncOperation = operation;
    return true;
}

void Coroutine::ContinueAfterOperation(Object* object, void* userData)
{
    // The operation is completing and clears its own callback afterwards; its
    // caller still holds it, so dropping this reference cannot free it here.
    ReleaseHeldOperation(static_cast<Coroutine*>(userData), false);
    // With m_AsyncOperation already null, a stop during this step does not take Detach's operation
    // branch, which would drop the reference that the operation's own clean-up still has to drop.
    ContinueCoroutine(object, userData);
}

// The address of this function is also the key by which the stop methods find queued
// continuations, so a continuation queued through another function would escape them.
void Coroutine::ContinueCoroutine(Object* object, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // A stopped record has no behaviour and fails this test, so it is reported and not stepped.
    if (coroutine->m_Behaviour != nullptr && static_cast<Object*>(coroutine->m_Behaviour) == object)
        Run(coroutine);
    else
        LogError("Coroutine continue failure", __LINE__);
}

// Has the clean-up callback's signature so that delayed calls, downloads and operations can each
// return their reference through it. Reaching zero ends the coroutine but frees the record only if
// no managed handle points at it; otherwise the record stays, marked as done, until the handle is
// collected.
void Coroutine::Release(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (--coroutine->m_RefCount > 0)
        return;
    coroutine->m_DoneRunning = true;
    // A waiter still linked here was not resumed by Run, for instance because this coroutine threw
    // or was stopped. It loses the reference held for the wait and normally ends too, and so on
    // along a chain of waiters.
    if (Coroutine* waiter = coroutine->m_ContinueWhenFinished)
    {
        coroutine->m_ContinueWhenFinished = nullptr;
        waiter->m_WaitingFor = nullptr;
        Release(waiter);
    }
    if (Coroutine* waited = coroutine->m_WaitingFor)
    {
        // Without this the awaited coroutine would later try to resume a record that may be freed.
        waited->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
    }
    coroutine->Unlink();
    ReleaseHeldOperation(coroutine, true);
    if (coroutine->m_CoroutineEnumeratorGCHandle != 0)
        FreeScriptingGCHandle(coroutine->m_CoroutineEnumeratorGCHandle);
    coroutine->m_CoroutineEnumeratorGCHandle = 0;
    coroutine->m_CoroutineEnumerator = nullptr;
    if (!coroutine->m_IsReferencedByMono)
        Delete(coroutine);
}

// Callers cancel the queued continuation first, so only the waits that the delayed call manager
// does not hold are undone here. Release comes last in each branch because it may free this
// record.
void Coroutine::Detach()
{
    Unlink();
    m_Behaviour = nullptr;
    if (Coroutine* waited = m_WaitingFor)
    {
        waited->m_ContinueWhenFinished = nullptr;
        m_WaitingFor = nullptr;
        Release(this);
    }
    else if (m_AsyncOperation != nullptr)
    {
        Release(this);
    }
}

void Coroutine::ReleaseManagedReference(Coroutine* coroutine)
{
    if (coroutine == nullptr || !coroutine->m_IsReferencedByMono)
        return;
    // The reference count and the managed flag are two separate holds, and whichever goes last
    // deletes the record. While the coroutine still runs, only the flag is cleared, and the final
    // Release deletes; at zero, Release has already ended it and the deletion falls to this
    // function.
    if (coroutine->m_RefCount != 0)
    {
        coroutine->m_IsReferencedByMono = false;
        return;
    }
    if (coroutine->IsInList())
        LogError("coroutine->IsInList()", __LINE__);
    Delete(coroutine);
}

void Coroutine::QueueManagedRelease(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    // Counts and list links are plain fields without locking, so they may change only on the main
    // thread.
    if (CurrentThreadIsMainThread())
    {
        ReleaseManagedReference(coroutine);
        return;
    }
    // The collector's finalizer thread: the main thread does the release.
    Mutex::AutoLock lock(PendingReleaseMutex());
    PendingReleases().push_back(coroutine);
}

void Coroutine::ProcessPendingManagedReleases()
{
    std::vector<Coroutine*> pending;
    {
        // The lock covers just the swap. The releases run after it is dropped, so the finalizer
        // thread can go on queuing meanwhile.
        Mutex::AutoLock lock(PendingReleaseMutex());
        pending.swap(PendingReleases());
    }
    for (Coroutine* coroutine : pending)
        ReleaseManagedReference(coroutine);
}

ScriptingObjectPtr WrapCoroutine(Coroutine* coroutine)
{
    const CommonScriptingClasses* common = CommonClasses();
    if (coroutine == nullptr || common == nullptr || common->coroutine == nullptr)
        return nullptr;
    TakeHandleFieldOffset(common->coroutine);
    ScriptingObjectPtr handle = ScriptingInstantiateObject(common->coroutine);
    void** field = HandlePointerField(handle);
    if (field == nullptr)
        return nullptr;
    // Set only once the handle is certain to exist. Had it been set before a failed creation, no
    // collection would ever clear it and the record would never be deleted.
    coroutine->m_IsReferencedByMono = true;
    *field = coroutine;
    return handle;
}

Coroutine* GetCoroutineFromHandle(ScriptingObjectPtr handle)
{
    void** field = HandlePointerField(handle);
    return field != nullptr ? static_cast<Coroutine*>(*field) : nullptr;
}

// ---- The script component's side ----

Coroutine* MonoBehaviour::CreateCoroutine(ScriptingObjectPtr enumerator, const ScriptingMethod& method)
{
    // Starting a coroutine is the moment when records queued by the finalizer thread are released.
    Coroutine::ProcessPendingManagedReleases();
    const CommonScriptingClasses* common = CommonClasses();
    ScriptingMethod moveNext, current;
    if (common != nullptr && enumerator != nullptr && !common->iEnumeratorMoveNext.IsNull() &&
        !common->iEnumeratorCurrent.IsNull())
    {
        // The interface methods are resolved once to this enumerator's own implementations, and
        // every later step reuses them.
        moveNext = GetVirtualScriptingMethod(enumerator, common->iEnumeratorMoveNext.method);
        current = GetVirtualScriptingMethod(enumerator, common->iEnumeratorCurrent.method);
    }
    if (moveNext.IsNull() || current.IsNull())
    {
        std::string text = method.IsNull()
                               ? std::string("Coroutine couldn't be started!")
                               : FormatString("Coroutine '%s' couldn't be started!", GetScriptingMethodName(method.method));
        LogInfo(text, __LINE__, GetInstanceID());
        return nullptr;
    }

    // The new record starts with a count of 1, which belongs to this function until the Release
    // below.
    Coroutine* coroutine = new Coroutine();
    coroutine->m_CoroutineEnumerator = enumerator;
    // Keeps the enumerator from being collected while the coroutine lives; Coroutine::Release
    // frees it.
    coroutine->m_CoroutineEnumeratorGCHandle = NewScriptingGCHandle(enumerator);
    coroutine->m_CoroutineMethod = method;
    coroutine->m_MoveNext = moveNext;
    coroutine->m_Current = current;
    coroutine->m_Behaviour = this;
    // Inserting before the head appends to the list. It must precede the first step, so that
    // script code in that step can already find and stop this coroutine.
    coroutine->InsertBefore(m_ActiveCoroutines);

    Coroutine::Run(coroutine);
    // Tells whether anything besides this function holds the record. A first step that yields null
    // queues a call and gives 2, so the record is returned; one that finishes at once leaves 1,
    // the Release below deletes the record, and the caller gets null.
    const int count = coroutine->m_RefCount;
    Coroutine::Release(coroutine);
    return count >= 2 ? coroutine : nullptr;
}

Coroutine* MonoBehaviour::TryStartCoroutine(const ScriptingMethod& method, ScriptingObjectPtr returned)
{
    const CommonScriptingClasses* common = CommonClasses();
    if (common == nullptr || method.IsNull() || returned == nullptr)
        return nullptr;
    ScriptingTypePtr type = GetScriptingMethodReturnType(method.method);
    // The declared return type must be the enumerator interface itself; a method declared to
    // return a class that implements it starts no coroutine.
    if (type == nullptr || GetScriptingClassFromType(type) != common->iEnumerator)
        return nullptr;
    return CreateCoroutine(returned, method);
}

Coroutine* MonoBehaviour::StartCoroutineByName(const char* name, ScriptingObjectPtr argument)
{
    if (!IsGameObjectActive())
    {
        std::string text =
            FormatString("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name, GetName());
        LogError(text, __LINE__, GetInstanceID());
        return nullptr;
    }
    ScriptingMethod method = FindMethod(name);
    if (method.IsNull())
    {
        LogError(FormatString("Coroutine '%s' couldn't be started!", name), __LINE__, GetInstanceID());
        return nullptr;
    }
    return InvokeMethodOrCoroutine(method, argument);
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged(const char* name, ScriptingObjectPtr argument)
{
    return WrapCoroutine(StartCoroutineByName(name, argument));
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator)
{
    if (!IsGameObjectActive())
    {
        std::string text = FormatString("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName());
        LogError(text, __LINE__, GetInstanceID());
        return nullptr;
    }
    // The empty method leaves the record without a name, so it can be stopped by enumerator or
    // handle but not by name.
    return WrapCoroutine(CreateCoroutine(enumerator, ScriptingMethod()));
}

void MonoBehaviour::StopCoroutineByName(const char* name)
{
    // Cancelling comes first, because it gives back the reference of a queued call, which can end
    // the record and take it off the list. The loop then deals with one that is still listed, such
    // as a coroutine waiting for another. The cast is harmless since the matcher only reads the
    // name.
    if (DelayedCallManager* calls = FindDelayedCallManager())
        calls->CancelCallDelayed(this, &Coroutine::ContinueCoroutine, &MatchMethodName, const_cast<char*>(name));
    for (CoroutineListNode* node = m_ActiveCoroutines.next; node != &m_ActiveCoroutines; node = node->next)
    {
        Coroutine* coroutine = static_cast<Coroutine*>(node);
        if (!coroutine->m_CoroutineMethod.IsNull() && std::strcmp(coroutine->GetMethodName(), name) == 0)
        {
            // Detach unlinks the node and may free it, so the loop must not step on from it.
            coroutine->Detach();
            return;
        }
    }
}

void MonoBehaviour::StopCoroutineByEnumerator(ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    if (DelayedCallManager* calls = FindDelayedCallManager())
        calls->CancelCallDelayed(this, &Coroutine::ContinueCoroutine, &MatchEnumerator, enumerator);
    // Compares object identity, so only the very enumerator that was passed at the start matches.
    for (CoroutineListNode* node = m_ActiveCoroutines.next; node != &m_ActiveCoroutines; node = node->next)
    {
        Coroutine* coroutine = static_cast<Coroutine*>(node);
        if (coroutine->m_CoroutineEnumerator == enumerator)
        {
            coroutine->Detach();
            return;
        }
    }
}

void MonoBehaviour::StopCoroutineByHandle(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    // A record that already finished only lives on for its handle: nothing to stop.
    if (coroutine->m_DoneRunning)
        return;
    if (DelayedCallManager* calls = FindDelayedCallManager())
        calls->CancelCallDelayed(this, &Coroutine::ContinueCoroutine, &MatchRecord, coroutine);
    // Tested again because cancelling may just have dropped the last reference. The record can
    // still be read then, as its managed handle keeps it.
    if (!coroutine->m_DoneRunning)
        coroutine->Detach();
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_ActiveCoroutines.next == &m_ActiveCoroutines)
        return;
    // Download waits are queued under their own poll function, so both functions are matched here.
    if (DelayedCallManager* calls = FindDelayedCallManager())
        calls->CancelCallDelayedEither(this, &Coroutine::ContinueCoroutine, &PollDownloadWait);
    // Starts from the head each time: Detach always removes the first record, and may also end
    // others that waited for it, so a saved next pointer could be stale.
    while (m_ActiveCoroutines.next != &m_ActiveCoroutines)
        static_cast<Coroutine*>(m_ActiveCoroutines.next)->Detach();
}
