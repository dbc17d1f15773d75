// Script calls from the audio kit's threads. A kit thread is attached to the
// script runtime at its first call into scripts and stays attached until the
// thread ends (the kit's thread-exit hook), rather than once per block.
#pragma once

#include "Runtime/Core/Scripting/ScriptingTypes.h"

// True when the calling thread may call scripts: the main thread, or a kit
// thread now attached in the domain.
bool EnterScriptsFromKitThread(ScriptingDomainPtr domain);
// Installed as the kit's thread-exit hook.
void DetachKitThreadFromScripts();
