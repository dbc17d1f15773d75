// Kit threads stay attached to the script runtime while they live.
#include "Runtime/Audio/AudioScriptThreads.h"

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/ScriptingThreads.h"

namespace
{
// A flag per thread records attachment: the first call attaches, later ones return at once, a
// failed attach leaves it clear so the next call tries again, and detaching resets it.
thread_local bool t_Attached = false;
}

bool EnterScriptsFromKitThread(ScriptingDomainPtr domain)
{
    if (CurrentThreadIsMainThread() || t_Attached)
        return true;
    if (domain == nullptr)
        return false;
    t_Attached = AttachCurrentThreadToScriptRuntime(domain) != 0;
    return t_Attached;
}

void DetachKitThreadFromScripts()
{
    if (!t_Attached)
        return;
    DetachCurrentThreadFromScriptRuntime();
    t_Attached = false;
}
