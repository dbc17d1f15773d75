// The reload steps owned by other subsystems, as far as this build has them.
#include "Runtime/Mono/MonoManager/internal/ReloadNeighbours.h"

#include "Runtime/Objects/Object.h"

void WaitForAndStopBackgroundLoading()
{
    // The player has no background loader yet: nothing can be pending.
}

void ReleaseScriptComponentInstance(Object* component)
{
    // Until script components carry method tables and caches, their managed
    // side is the wrapper alone.
    if (component != nullptr && component->GetCachedScriptingObject() != nullptr)
        component->SetCachedScriptingObject(nullptr);
}

void RemoveLogEntriesWithIdentifier(int identifier)
{
    // The player keeps no log console whose entries could be cleared.
}
