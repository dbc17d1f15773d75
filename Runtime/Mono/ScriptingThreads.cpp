// The attached-thread table: at most four native threads, each with a count so
// that nested attach and detach pairs on one thread are cheap; and the gate of
// the finalizer thread's engine calls.
#include "Runtime/Mono/ScriptingThreads.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

namespace
{
// Lines the log reports of this file carry; logs and tests rely on them.
constexpr int kNotAttachedLine = 441;

struct AttachedThreadSlot
{
    ThreadID thread;
    ScriptingThreadPtr scriptingThread;
    int referenceCount;
};

AttachedThreadSlot gAttachedThreads[kMaxAttachedScriptingThreads];

// Constant-initialised and trivially destroyed: usable by the finalizer thread up to the process's end.
FinalizerCallGate gFinalizerCalls;

Mutex& GetAttachedThreadsMutex()
{
    static Mutex mutex;
    return mutex;
}
}

ScriptingThreadPtr AttachScriptingThread(ScriptingDomainPtr domain) { return mono_thread_attach(domain); }
void DetachScriptingThread(ScriptingThreadPtr thread) { mono_thread_detach(thread); }

ThreadID AttachCurrentThreadToScriptRuntime(ScriptingDomainPtr domain)
{
    Mutex::AutoLock lock(GetAttachedThreadsMutex());
    ThreadID self = GetCurrentThreadID();
    AttachedThreadSlot* empty = nullptr;
    for (AttachedThreadSlot& slot : gAttachedThreads)
    {
        if (slot.referenceCount > 0 && pthread_equal(slot.thread, self))
        {
            ++slot.referenceCount;
            return slot.thread;
        }
        if (empty == nullptr && slot.referenceCount == 0)
            empty = &slot;
    }
    if (empty == nullptr)
        return 0;
    empty->thread = self;
    empty->scriptingThread = AttachScriptingThread(domain);
    empty->referenceCount = 1;
    return empty->thread;
}

bool DetachCurrentThreadFromScriptRuntime()
{
    Mutex::AutoLock lock(GetAttachedThreadsMutex());
    ThreadID self = GetCurrentThreadID();
    for (AttachedThreadSlot& slot : gAttachedThreads)
    {
        if (slot.referenceCount == 0 || !pthread_equal(slot.thread, self))
            continue;
        if (--slot.referenceCount == 0)
        {
            DetachScriptingThread(slot.scriptingThread);
            slot = AttachedThreadSlot();
        }
        return true;
    }
    return false;
}

bool IsCurrentThreadAttachedToScriptRuntime()
{
    // This runtime's current-thread query aborts on a thread it does not know; a
    // thread that is attached always has a current domain.
    return mono_domain_get() != nullptr;
}

bool CheckCurrentThreadAttachedToScriptRuntime()
{
    if (IsCurrentThreadAttachedToScriptRuntime())
        return true;
    LogErrorWithoutStackTrace("Thread is not attached to scripting runtime", kNotAttachedLine);
    return false;
}

ScopedThreadAttach::ScopedThreadAttach(ScriptingDomainPtr domain)
    : m_OnMainThread(CurrentThreadIsMainThread())
    , m_Attached(false)
{
    if (!m_OnMainThread)
        m_Attached = AttachCurrentThreadToScriptRuntime(domain) != 0;
}

ScopedThreadAttach::~ScopedThreadAttach()
{
    if (m_Attached)
        DetachCurrentThreadFromScriptRuntime();
}

bool FinalizerCallGate::Enter()
{
    // Counted in before the flag is read: either this call sees the gate closed,
    // or Close sees it in flight and waits for it.
    m_InFlight.fetch_add(1);
    if (!m_Closed.load())
        return true;
    Leave();
    return false;
}

void FinalizerCallGate::Leave()
{
    m_InFlight.fetch_sub(1);
    m_InFlight.notify_all();
}

void FinalizerCallGate::Close()
{
    m_Closed.store(true);
    for (int inFlight = m_InFlight.load(); inFlight != 0; inFlight = m_InFlight.load())
        m_InFlight.wait(inFlight);
}

FinalizerCallGate& GetFinalizerCallGate() { return gFinalizerCalls; }
