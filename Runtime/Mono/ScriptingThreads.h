// Attaching native threads to the script runtime: the raw attach and detach, the
// table of at most four attached threads with per-thread counts, and the gate of
// the engine calls that the runtime's finalizer thread makes.
#pragma once

#include <atomic>
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Scripting/ScriptingTypes.h"

enum
{
    kMaxAttachedScriptingThreads = 4
};

ScriptingThreadPtr AttachScriptingThread(ScriptingDomainPtr domain);
void DetachScriptingThread(ScriptingThreadPtr thread);

// The calling thread's identity (non-zero) once attached or counted up; 0 when
// all slots hold other threads, in which case the caller must not call scripts.
ThreadID AttachCurrentThreadToScriptRuntime(ScriptingDomainPtr domain);
// Counts down; the last detach leaves the runtime. False when the thread had no slot.
bool DetachCurrentThreadFromScriptRuntime();

// Whether the calling thread may call into managed code.
bool IsCurrentThreadAttachedToScriptRuntime();
// The same, logging "Thread is not attached to scripting runtime" when it is not.
bool CheckCurrentThreadAttachedToScriptRuntime();

// For callbacks that may arrive on any thread: off the main thread it attaches for
// its lifetime (when a slot was free); on the main thread it does nothing.
class ScopedThreadAttach
{
public:
    explicit ScopedThreadAttach(ScriptingDomainPtr domain);
    ~ScopedThreadAttach();
    ScopedThreadAttach(const ScopedThreadAttach&) = delete;
    ScopedThreadAttach& operator=(const ScopedThreadAttach&) = delete;

    // False when this thread could not be attached and must not call scripts.
    bool IsAttached() const { return m_Attached || m_OnMainThread; }

private:
    bool m_OnMainThread;
    bool m_Attached;
};

// Engine calls made by managed finalizers. The runtime's finalizer thread runs
// them at any time, also while the engine shuts down: the collection at the
// runtime's end may hand it work that it is still doing when the wait for
// pending finalizers returns. Closing waits for the calls in flight; later calls
// do nothing, and what they would have freed goes with the process.
class FinalizerCallGate
{
public:
    // True: the call goes on and ends with Leave. False once closed.
    bool Enter();
    void Leave();
    // Refuses every later call, then returns once the calls in flight have left.
    void Close();
    bool IsClosed() const { return m_Closed.load(); }

private:
    std::atomic<int> m_InFlight{0};
    std::atomic<bool> m_Closed{false};
};

// The process's gate, closed when the script runtime ends.
FinalizerCallGate& GetFinalizerCallGate();

// One finalizer call on the process's gate; the call does its work only when entered.
// Raise nothing into the script inside it: a raise leaves the frame without its destructor.
class FinalizerCallScope
{
public:
    FinalizerCallScope()
        : m_Entered(GetFinalizerCallGate().Enter())
    {
    }
    ~FinalizerCallScope()
    {
        if (m_Entered)
            GetFinalizerCallGate().Leave();
    }
    FinalizerCallScope(const FinalizerCallScope&) = delete;
    FinalizerCallScope& operator=(const FinalizerCallScope&) = delete;

    bool IsEntered() const { return m_Entered; }

private:
    bool m_Entered;
};
