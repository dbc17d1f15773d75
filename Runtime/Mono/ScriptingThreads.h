// Attaching native threads to the script runtime: the raw attach and detach, and
// the table of at most four attached threads with per-thread counts.
#pragma once

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/ScriptingTypes.h"

enum { kMaxAttachedScriptingThreads = 4 };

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
